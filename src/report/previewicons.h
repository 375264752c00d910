#pragma once

#include <QIcon>

// The pictures of the preview's buttons, drawn in code: the preview must not depend on the desktop's icon
// theme, which may have none of them, and the report library ships no image files.
namespace previewicons {

QIcon print();
QIcon savePdf();
QIcon pageSetup();
QIcon zoomIn();
QIcon zoomOut();
QIcon actualSize();
QIcon fitWidth();
QIcon fitPage();
QIcon firstPage();
QIcon previousPage();
QIcon nextPage();
QIcon lastPage();
QIcon close();

} // namespace previewicons
