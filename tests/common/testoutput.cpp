/*
 * Builds a test output file's path, first choosing and creating its folder.
 */
#include "testoutput.h"

#include <QDir>

QString testOutputPath(const QString& fileName)
{
    QString folder = qEnvironmentVariable("DEFICIT_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}
