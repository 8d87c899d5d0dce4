#pragma once
// Qt's own texts (file dialogs, standard buttons) in German.

namespace zpb {

// Makes German the default locale and loads the system's German translation
// of Qt's texts into the running application; call before the first window is made. False, with one line on
// stderr, when it is not installed.
bool installQtTranslations();

} // namespace zpb
