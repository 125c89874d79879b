#include "app/QtHost.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <utility>

#include "app/Prompts.h"

CQtHost::CQtHost(QWidget* owner, QLabel* count, QLabel* directoryList, CDialogPrompts* prompts,
                 QString caption)
    : m_pOwner(owner),
      m_pCount(count),
      m_pDirectoryList(directoryList),
      m_pPrompts(prompts),
      m_strCaption(std::move(caption)) {}

void CQtHost::BeginBusy() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void CQtHost::EndBusy() { QApplication::restoreOverrideCursor(); }

void CQtHost::ShowCount(int32_t count) {
  m_pCount->setText(QString::number(count));
  m_pCount->repaint();
  // Hand the painted label (and the wait cursor) to the window system. Input
  // stays queued, so no command can start inside the scan.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CQtHost::ShowDirectoryList(std::string_view chain) {
  m_pDirectoryList->setText(QString::fromUtf8(chain.data(), static_cast<qsizetype>(chain.size())));
}

void CQtHost::ShowMessage(int id) {
  const std::string_view text = MessageText(id);
  m_pPrompts->ShowWarning(m_pOwner, m_strCaption,
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
