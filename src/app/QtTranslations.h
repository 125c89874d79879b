// Qt's own words in the dialog's language: the file choosers' labels and
// buttons, the message boxes' OK, the context menus of the edit boxes.
#pragma once

class QCoreApplication;
class QString;

// Installs Qt's Traditional Chinese translations (qtbase_zh_TW.qm) from
// folder into app, which then owns them. Returns false, installing nothing,
// when the file is missing or unreadable: Qt then speaks English, and any
// text the file lacks stays English too.
bool InstallQtTranslations(QCoreApplication* app, const QString& folder);

// Where this Qt keeps its translations (Debian: qt6-translations-l10n).
QString QtTranslationsFolder();
