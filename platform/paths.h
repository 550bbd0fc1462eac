#pragma once

// Where the program finds its files and the user's folders.

#include <QString>

namespace paths {

// Folder of the running executable, with a trailing "/".
QString ExecutableDir();
// File name of the executable without folder and last extension ("tarnevik").
QString ProgramName();

// A shipped data file: beside the executable first (build tree), then the installed data
// folder. When neither holds it, the name beside the executable (which then reads as missing).
QString DataFile(const QString &name);

// Where the user's files start: the documents folder where it exists (it does not without
// XDG user folders), else the home folder. No trailing "/".
QString UserDocumentsFolder();

// Shell special folders by number: 5 documents, 7 autostart, 26 user configuration.
// Empty when the folder cannot be determined or the number is unknown.
QString GetSpecialFolderPath(int folder);

// The program's own folder for state kept between runs: $XDG_STATE_HOME/tarnevik, else
// ~/.local/state/tarnevik. Not made here.
QString StateFolder();

}  // namespace paths
