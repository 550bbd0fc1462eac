#include "platform/paths.h"

#include "platform/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace paths {

QString ExecutableDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString ProgramName()
{
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const int dot = file.lastIndexOf(u'.');
    return dot > 0 ? file.left(dot) : file;
}

QString DataFile(const QString &name)
{
    const QString beside = ExecutableDir() + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QStringList candidates = {
        QDir::cleanPath(ExecutableDir() + QStringLiteral("../share/tarnevik/") + name),
        // The helper programs of tarnevik-cli, in libexec/tarnevik.
        QDir::cleanPath(ExecutableDir() + QStringLiteral("../../share/tarnevik/") + name),
        QStringLiteral(TARNEVIK_DATA_INSTALL_DIR "/") + name,
    };
    for (const QString &c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return beside;
}

QString UserDocumentsFolder()
{
    const QString documents = GetSpecialFolderPath(5);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString StateFolder()
{
    // A relative value is to be ignored, as for every XDG variable.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state) ? state
                                                                         : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/tarnevik");
}

QString GetSpecialFolderPath(int folder)
{
    switch (folder) {
    case 5:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 7: {
        const QString cfg = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return cfg.isEmpty() ? QString() : cfg + QStringLiteral("/autostart");
    }
    case 26:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    default:
        return QString();
    }
}

}  // namespace paths
