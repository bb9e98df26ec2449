#pragma once

class QCoreApplication;

// Loads Qt's own Italian strings (file and print dialogs, message-box buttons, the text's
// right-click menu) from Qt's translations folder, whatever the user's locale: the interface
// speaks Italian throughout. False when the translation is not installed.
bool installQtTranslation(QCoreApplication& app);
