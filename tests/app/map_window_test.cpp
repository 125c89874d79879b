// Once through the real map window, offscreen: opened from the dialog's
// button, the rectangle dragged, the wheel and the keys, the fields typed
// in the dialog, the datum chosen, a GPX that does not load and one that
// does, and a PDF saved from the dialog with its datum and its track. The
// rules themselves have their tables in tests/view and tests/dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

#include "AppTestSupport.h"
#include "app/MapCanvas.h"
#include "app/MapWindow.h"
#include "dialog/resource.h"
#include "support/Program.h"

using apptest::DialogBench;
using apptest::Q;
using apptest::U8;

namespace {

QPoint Pixel(const view::Viewport& v, double x, double y) {
  const view::ScreenPoint s = v.ToScreen({x, y});
  return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
}

// A GPX file of a waypoint and a two-point track, given on the TWD97 grid.
std::string WriteWalk(const std::string& path) {
  auto ll = [](double x, double y) {
    geo::LatLon p{};
    geo::ToLatLon({x, y}, geo::Datum::kTwd97, geo::kZone121, &p);
    char text[96];
    std::snprintf(text, sizeof text, "lat=\"%.9f\" lon=\"%.9f\"", p.latitude, p.longitude);
    return std::string(text);
  };
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<wpt " + ll(305500, 2785500) + "><name>涼亭</name></wpt>\n<trk><trkseg><trkpt " +
      ll(304600, 2785200) + "/><trkpt " + ll(306400, 2784100) + "/></trkseg></trk></gpx>\n";
  testsupport::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

}  // namespace

class MapWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_bench = std::make_unique<DialogBench>();
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_bench->m_dir / "cache"));
    m_tiles = m_bench->MakeFolder("tiles");
    apptest::WriteTileAt(m_tiles, "M001001.stb", 304000, 2786000);
    apptest::WriteTileAt(m_tiles, "M002001.stb", 307251, 2786000);
    apptest::WriteTileAt(m_tiles, "M001002.stb", 304000, 2782749);
  }
  void cleanup() { m_bench.reset(); }

  void theWindowFollowsTheDialogAndTheDialogSavesWhatItShows() {
    CTessaryDlg& dlg = m_bench->Open();
    m_bench->prompts.answers.push_back(Q(m_tiles + "any.stb"));
    dlg.OnChooseFolder();
    QTest::mouseClick(dlg.GetDlgItem(IDC_MAP_WINDOW), Qt::LeftButton);
    CMapWindow* window = dlg.MapWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("地圖 - 座標系統未知"));
    CMapCanvas* canvas = window->Canvas();
    // Overviews are built off the window's thread; tiles appear as they are.
    QTRY_VERIFY_WITH_TIMEOUT(canvas->Picture()->Progress().finished, 20000);
    QCOMPARE(canvas->Picture()->Progress().total, 3);

    // The whole library fits: the three tiles' corners lie inside the view.
    view::Viewport v = canvas->Viewport();
    QVERIFY(v.Ground().west < 304000 && v.Ground().east > 307251 + 3251);
    QCOMPARE(canvas->Overlays().rect, (MapRect{304000, 2786000, 2000, 2000}));

    // A drag inside the rectangle moves it, and the dialog's fields follow.
    const QPoint inside = Pixel(v, 305000, 2785000);
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    QTest::mouseMove(canvas, inside + QPoint(40, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(40, 0));
    const int32_t moved = int32_t(std::lround(40 * v.metresPerPixel));
    QCOMPARE(dlg.GetDlgItemText(IDC_X1), QString::number(304000 + moved));
    QCOMPARE(dlg.GetDlgItemText(IDC_Y1), QStringLiteral("2786000"));
    QCOMPARE(canvas->Overlays().rect.x, 304000 + moved);

    // A drag outside it draws a new one, its size in whole kilometres.
    const QPoint from = Pixel(v, 307400, 2785900), to = Pixel(v, 310400, 2783900);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QCOMPARE(dlg.GetDlgItemText(IDC_WIDTH), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_HEIGHT), QStringLiteral("2"));
    // A click alone draws nothing.
    const QString x = dlg.GetDlgItemText(IDC_X1);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Pixel(v, 304100, 2782800));
    QCOMPARE(dlg.GetDlgItemText(IDC_X1), x);

    // The wheel zooms about the pointer: the ground under it stays.
    const QPointF at(100, 80);
    const view::GroundPoint under = v.ToGround({at.x(), at.y()});
    QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    const view::Viewport zoomed = canvas->Viewport();
    QVERIFY(zoomed.metresPerPixel < v.metresPerPixel * 0.9);
    const view::GroundPoint still = zoomed.ToGround({at.x(), at.y()});
    QVERIFY(std::fabs(still.x - under.x) < 0.01 && std::fabs(still.y - under.y) < 0.01);
    // A right-button drag pans; Home shows the whole library again.
    QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseMove(canvas, QPoint(80, 50));
    QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(80, 50));
    QVERIFY(std::fabs(canvas->Viewport().centreX - (zoomed.centreX - 30 * zoomed.metresPerPixel)) <
            0.01);
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Home);
    QCOMPARE(canvas->Viewport().metresPerPixel, v.metresPerPixel);

    // What is typed into the dialog moves the window's rectangle.
    auto* xField = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_X1));
    xField->selectAll();
    QTest::keyClicks(xField, "304500");
    QCOMPARE(canvas->Overlays().rect.x, 304500);

    // A GPX before the datum is known, and one that does not load: the
    // reason in a box, the window as it was.
    const std::string walk = WriteWalk(m_bench->m_dir / "walk.gpx");
    auto* openGpx = window->findChild<QPushButton*>("OpenGpx");
    m_bench->prompts.answers.push_back(Q(walk));
    QTest::mouseClick(openGpx, Qt::LeftButton);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QVERIFY(m_bench->prompts.warnings[0].text.contains(QStringLiteral("大地基準")));
    auto* datum = window->findChild<QComboBox*>("Datum");
    datum->setCurrentIndex(0);
    emit datum->activated(0);
    QCOMPARE(window->windowTitle(), QStringLiteral("地圖 - TWD97"));
    const std::string bad = m_bench->m_dir / "bad.gpx";
    testsupport::WriteBytes(bad, {'<', 'g', 'p', 'x'});
    const view::Viewport before = canvas->Viewport();
    m_bench->prompts.answers.push_back(Q(bad));
    QTest::mouseClick(openGpx, Qt::LeftButton);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{2});
    QVERIFY(m_bench->prompts.warnings[1].text.startsWith(Q("GPX 檔無法使用: " + bad)));
    QVERIFY(canvas->Overlays().lines.empty());
    QCOMPARE(canvas->Viewport().centreX, before.centreX);

    m_bench->prompts.answers.push_back(Q(walk));
    QTest::mouseClick(openGpx, Qt::LeftButton);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{2});
    QCOMPARE(canvas->Overlays().lines.size(), size_t{1});
    QCOMPARE(canvas->Overlays().waypoints.at(0).name, std::string("涼亭"));
    QTest::mouseClick(window->findChild<QPushButton*>("FitTrack"), Qt::LeftButton);
    QCOMPARE(dlg.GetDlgItemText(IDC_X1), QStringLiteral("304100"));
    QCOMPARE(dlg.GetDlgItemText(IDC_Y1), QStringLiteral("2786000"));

    // The GPS point field: "go to" centres the view there.
    auto* point = window->findChild<QLineEdit*>("Point");
    point->setText(QStringLiteral("305000 2784000"));
    QTest::mouseClick(window->findChild<QPushButton*>("GoTo"), Qt::LeftButton);
    QCOMPARE(canvas->Viewport().centreX, 305000.0);

    // Print options in the window, a PDF name in the dialog: the sheets are
    // drawn, and the dialog's save prints with the datum and the track.
    auto* grid = window->findChild<QComboBox*>("Grid");
    grid->setCurrentIndex(2);
    window->findChild<QCheckBox*>("MagneticLines")->setChecked(true);
    const std::string pdf = m_bench->m_dir / "walk.pdf";
    dlg.SetDlgItemText(IDC_TOPO_FILE, Q(pdf));
    QCOMPARE(canvas->Overlays().sheets.size(), size_t{1});
    QVERIFY(window->findChild<QLabel*>("Status")->text().contains(QStringLiteral("1 張")));
    QTest::mouseClick(dlg.GetDlgItem(IDC_SAVE), Qt::LeftButton);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{3});
    QVERIFY(m_bench->prompts.warnings[2].text.contains(QStringLiteral("存檔成功")));
    const std::string reference = m_bench->m_dir / "reference.pdf";
    const auto run = testsupport::RunProgram(
        TESSARY_CLI,
        {"--db", m_bench->databasePath(), "map", "304100", "2786000", "3", "3", reference,
         "--datum", "twd97", "--gpx", walk, "--grid", "km,other", "--magnetic-lines"},
        m_bench->m_dir.path());
    QCOMPARE(run.exit, 0);
    QCOMPARE(apptest::FileBytes(pdf), apptest::FileBytes(reference));

    // Closed, the window remembers where it stood.
    window->close();
    QVERIFY(m_bench->profile.writes.contains(QStringLiteral("MapWindow/Width")));
  }

  void aWindowResizedToOnePixelOrToEightKStillDraws() {
    CTessaryDlg& dlg = m_bench->Open();
    m_bench->prompts.answers.push_back(Q(m_tiles + "any.stb"));
    dlg.OnChooseFolder();
    QTest::mouseClick(dlg.GetDlgItem(IDC_MAP_WINDOW), Qt::LeftButton);
    CMapCanvas* canvas = dlg.MapWindow()->Canvas();
    for (const QSize size : {QSize(1, 1), QSize(7680, 4320)}) {
      canvas->setFixedSize(size);
      QCOMPARE(canvas->grab().size(), size);
      QCOMPARE(canvas->Frame().width, size.width());
    }
  }

 private:
  std::unique_ptr<DialogBench> m_bench;
  std::string m_tiles;
};

QTEST_MAIN(MapWindowTest)
#include "map_window_test.moc"
