// Renders the map window as a user sees it on the demo library, for the
// README: map_window_screenshot OUT.png FOLDER/ [TRACK.gpx]
//
// The settings, the catalogue and the overview cache go to a temporary
// folder; FOLDER is scanned through the choose-folder command, the datum
// is TWD97, the output a PDF at 1:10000 so that its sheets are drawn, and
// the track, when given, opened through the window's own button.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "AppTestSupport.h"
#include "app/MapCanvas.h"
#include "app/MapWindow.h"
#include "dialog/resource.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: map_window_screenshot OUT.png FOLDER/ [TRACK.gpx]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  apptest::DialogBench bench;
  qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(bench.m_dir / "cache"));
  bench.prompts.answers.push_back(folder + "M000000.stb");
  bench.profile.WriteProfileInt("Print", "Scale", 10000);
  bench.profile.WriteProfileString("Print", "Title", "Demo");
  CTessaryDlg& dlg = bench.Open();
  dlg.OnChooseFolder();
  dlg.SetDlgItemText(IDC_TOPO_FILE, folder + "map.pdf");
  dlg.SetDlgItemText(IDC_X1, "305500");
  dlg.SetDlgItemText(IDC_Y1, "2784500");
  dlg.SetDlgItemText(IDC_WIDTH, "4");
  dlg.SetDlgItemText(IDC_HEIGHT, "3");
  QTest::mouseClick(dlg.GetDlgItem(IDC_MAP_WINDOW), Qt::LeftButton);
  CMapWindow* window = dlg.MapWindow();
  window->resize(1100, 760);
  auto* datum = window->findChild<QComboBox*>("Datum");
  datum->setCurrentIndex(0);
  emit datum->activated(0);
  if (argc == 4) {
    bench.prompts.answers.push_back(QString::fromLocal8Bit(argv[3]));
    QTest::mouseClick(window->findChild<QPushButton*>("OpenGpx"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("FitTrack"), Qt::LeftButton);
  }
  // The rectangle and some ground around it.
  CMapCanvas* canvas = window->Canvas();
  const view::GroundBox r = view::BoxOf(canvas->Overlays().rect);
  const double mx = (r.east - r.west) * 0.3, my = (r.north - r.south) * 0.3;
  canvas->ShowBox({r.west - mx, r.south - my, r.east + mx, r.north + my});
  canvas->Picture()->WaitForOverviews();
  QTest::qWait(200);
  // The pointer over the rectangle's middle, for the read-out.
  const view::ScreenPoint middle = canvas->Viewport().ToScreen(
      {(r.west + r.east) / 2, (r.south + r.north) / 2});
  QMouseEvent move(QEvent::MouseMove, QPointF(middle.x, middle.y),
                   canvas->mapToGlobal(QPointF(middle.x, middle.y)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QTest::qWait(50);
  if (!window->grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "map_window_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  for (const auto& w : bench.prompts.warnings) std::fprintf(stderr, "warning: %s\n", qPrintable(w.text));
  return 0;
}
