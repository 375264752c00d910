#pragma once

#include <QString>

// Where a test leaves a file for a person to look at (a picture of a window, a PDF):
// $DEFICIT_TEST_OUTPUT, or the system's temporary folder. The folder is created when missing.
QString testOutputPath(const QString& fileName);
