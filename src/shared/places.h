#pragma once
// Where the program finds what it ships: its content (Listen, Bilder, Toene,
// Handbuch.pdf) and the workstation's settings, from the folder of its
// executable. In the build tree everything lies beside the program; an
// installed program has its content under <prefix>/share/zappelbuben and its
// settings under /etc (prefix /usr) or <prefix>/etc.

#include <QString>

namespace zpb {

struct ProgramPlaces {
    QString content;
    QString settingsFile;
    // Installed: the requirement profile the teacher edits is the machine
    // folder's, since the content folder is not the program's to write.
    bool installed = false;
};

// `dataFromBin` and `prefixFromBin` lead from the executable's folder to the
// installed content and to the prefix (relative, as the install rules put them).
ProgramPlaces findProgramPlaces(const QString& exeDir, const QString& dataFromBin, const QString& prefixFromBin);
// The same with the install rules' own paths.
ProgramPlaces findProgramPlaces(const QString& exeDir);

// The settings folder of a prefix: /usr and <root>/usr have <root>/etc,
// any other prefix its own etc.
QString configFolderOf(const QString& prefix);

// Sets the program folder, the settings file and where the profile is kept.
void usePlaces(const ProgramPlaces& places);

} // namespace zpb
