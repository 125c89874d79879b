#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication* app, const QString& folder) {
  // The dialog's own texts are Traditional Chinese whatever the user's
  // locale, so Qt's are too.
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_zh_TW"), folder) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }
