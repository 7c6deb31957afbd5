#include "combobench/app/Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combobench/app/Unit1Form.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "combobench/ui/Application.h"
#include "combobench/ui/qt/Native.h"

namespace combobench {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Reads and dismisses, with a mouse click on OK, every modal message box that appears while it
// lives, as a person at the screen would.
class MessageBoxWatcher {
 public:
  // Copied out of the box before it is clicked away, since the box need not outlive its dismissal.
  struct Seen {
    std::string title, text;
    QMessageBox::Icon icon;
    int buttons;
    QPoint centre;
  };

  MessageBoxWatcher() {
    // The timer also fires in the nested event loop of a modal box, so the box is answered
    // although the code that opened it is still waiting.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }

  std::vector<Seen> seen;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Nothing is modal, or the box is not on the screen yet: the next tick, 5 ms later, looks
    // again.
    if (box == nullptr || !box->isVisible()) return;
    seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                    int(box->buttons().size()), box->frameGeometry().center()});
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  }

  QTimer timer_;
};

// The widget itself, so that a test's click passes through Qt's event handling and the signal
// connected to it.
QPushButton& Native(ui::TButton* button) { return *button->native().widget; }

// What a handler asked the timed run to do.
struct Recorded {
  std::int32_t repetitions;
  double divisor;
  std::string format;
  // Kept so that a test can run one pass after the click has returned; it writes to the form's
  // list, so the form must still exist then.
  Workload workload;
};

class Form1Test : public ::testing::Test {
 protected:
  // What the form's clicks run: recorded here, unless a test says otherwise.
  TForm1::TimedRun run = [this](const Workload& workload, const TBenchmarkSettings& settings) {
    runs.push_back(
        {settings.Repetitions, settings.Divisor, std::string(settings.MessageFormat), workload});
  };
  // The lambda reads `run` at each click, so a test may assign another function after the form is
  // built. Members are destroyed in reverse order: the recorded workloads go first, then the form,
  // then the `run` it calls.
  std::unique_ptr<TForm1> form = std::make_unique<TForm1>(  // over 8.8 MB: never on the stack
      [this](const Workload& workload, const TBenchmarkSettings& settings) {
        run(workload, settings);
      });
  std::vector<Recorded> runs;
};

TEST_F(Form1Test, WindowFollowsItsFormTableScaledToLogicalPixels) {
  EXPECT_EQ(form->Caption(), "Form1");
  EXPECT_DOUBLE_EQ(form->Scale(), 0.4);
  EXPECT_EQ(form->ClientWidth(), 635);
  EXPECT_EQ(form->ClientHeight(), 446);

  const struct {
    ui::TButton* button;
    const char* caption;
    ui::TRect bounds;
  } expected[] = {
      {form->Button1, "Button1", {280, 224, 75, 25}},
      {form->Button2, "Button2", {280, 280, 75, 25}},
      {form->Button3, "Button3", {280, 336, 75, 25}},
  };
  for (const auto& e : expected) {
    // Ends the test here rather than following a null pointer in the lines below.
    ASSERT_NE(e.button, nullptr) << e.caption;
    EXPECT_EQ(e.button->Name(), e.caption);
    EXPECT_EQ(e.button->Caption(), e.caption);
    EXPECT_EQ(e.button->BoundsRect(), e.bounds) << e.caption;
  }
  EXPECT_THAT(form->TabOrderList(), ElementsAre(form->Button1, form->Button2, form->Button3));

  const QWidget& window = *form->native().window;
  EXPECT_EQ(window.font().pixelSize(), 12);
  EXPECT_LT(window.minimumWidth(), window.maximumWidth()) << "the window must be sizeable";
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(Form1Test, EachButtonRunsItsOwnEnumeratorWithItsOwnParameters) {
  const struct {
    ui::TButton* button;
    std::int32_t repetitions;
    double divisor;
    std::string_view format;
    int list;  // 0: the window's DA, 1: Combinations, 2: WordList
  } cases[] = {
      {form->Button1, 1000, 1000.0, "1000 Times\uff0cAverage Time:%f ms", 0},
      {form->Button2, 10000, 10000.0, "10000 Times\uff0cAverage Time:%f ms", 1},
      {form->Button3, 10000, 10000.0, "10000 Times\uff0cAverage Time:%f ms", 2},
  };
  for (const auto& c : cases) {
    runs.clear();
    QTest::mouseClick(&Native(c.button), Qt::LeftButton);
    // Exactly one run for each click; as an ASSERT it also guards the reads of runs[0].
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].repetitions, c.repetitions);
    EXPECT_EQ(runs[0].divisor, c.divisor);
    EXPECT_EQ(runs[0].format, c.format);

    // One pass of the workload writes its own list's last entry and no other list's.
    form->DA.back() = 0;
    Combinations.back() = {};
    // The last word is expected to be 0, so it is spoilt with 1, where the other two lists are
    // spoilt with zeros.
    WordList.back() = 1;
    runs[0].workload();
    // The same last combination of 6 out of 33 in two forms: bits 27 to 32, counted from 0, make
    // 0x1F8000000, and the tuple holds 28 to 33, counted from 1.
    const bool written[] = {form->DA.back() == 0x1F8000000u,
                            Combinations.back() == TCombination{28, 29, 30, 31, 32, 33},
                            WordList.back() == 0};
    // All three lists are compared, so a write to a wrong list fails as well as a missing one: for
    // Button2 only list 1 may have changed.
    for (int list = 0; list < 3; ++list)
      EXPECT_EQ(written[list], list == c.list) << c.button->Name() << " and list " << list;
  }
}

TEST_F(Form1Test, ButtonsWorkInAnyOrderAnyNumberOfTimes) {
  const std::vector<ui::TButton*> clicks = {form->Button3, form->Button1, form->Button1,
                                            form->Button2, form->Button3, form->Button2,
                                            form->Button1};
  for (ui::TButton* button : clicks) QTest::mouseClick(&Native(button), Qt::LeftButton);
  std::vector<std::int32_t> repetitions;
  for (const auto& run : runs) repetitions.push_back(run.repetitions);
  // 1000 marks a run of Button1 and 10000 one of either other button, so this checks the number
  // and order of the runs; the parameters of each button are checked in the test above.
  EXPECT_THAT(repetitions, ElementsAre(10000, 1000, 1000, 10000, 10000, 10000, 1000));
}

// The keys that press the focused button, as on Windows: Space, and Enter of either kind.
TEST_F(Form1Test, TheKeysOfAButtonPressTheFocusedOne) {
  // On a hidden widget setFocus would only take effect once it is shown.
  form->Show();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    runs.clear();
    QPushButton& button = Native(form->Button2);
    button.setFocus();
    QTest::keyClick(&button, key);
    // keyClick sends a press and a release, which together must count as one click.
    ASSERT_EQ(runs.size(), 1u) << "key " << key;
    EXPECT_EQ(runs[0].repetitions, 10000) << "key " << key;
  }
}

TEST_F(Form1Test, ExceptionInAHandlerIsShownAndTheWindowAnswersTheNextClick) {
  // Replaces the recorder, so the exception leaves the button's handler just as one from the real
  // timed run would.
  run = [](const Workload&, const TBenchmarkSettings&) {
    throw std::runtime_error("priority refused");
  };
  MessageBoxWatcher watcher;
  // The box has been read and dismissed by the time this returns, which is why the count can be
  // checked at once.
  QTest::mouseClick(&Native(form->Button1), Qt::LeftButton);
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].text, "priority refused");
  EXPECT_EQ(watcher.seen[0].icon, QMessageBox::Critical);

  int answered = 0;
  run = [&](const Workload&, const TBenchmarkSettings&) { ++answered; };
  QTest::mouseClick(&Native(form->Button2), Qt::LeftButton);
  EXPECT_EQ(answered, 1);
}

// The whole road once: a real click, the real timed run, a real message box read and dismissed.
TEST(Form1, RealClickShowsTheResultInACentredMessageBox) {
  // Built without a function of the test's own, so the click starts the real timed run.
  auto form = std::make_unique<TForm1>();
  form->Show();
  MessageBoxWatcher watcher;
  QTest::mouseClick(&Native(form->Button1), Qt::LeftButton);

  ASSERT_EQ(watcher.seen.size(), 1u);
  const auto& box = watcher.seen[0];
  // Two decimals, with a point or a comma, since the decimal separator may follow the user's
  // settings.
  EXPECT_THAT(box.text, MatchesRegex("1000 Times\uff0cAverage Time:[0-9]+[.,][0-9][0-9] ms"));
  EXPECT_EQ(box.title, ui::Application->Title());
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttons, 1);
  const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // Leaves room for rounding when sizes are halved: one pixel off in both directions gives 1 + 1 =
  // 2.
  EXPECT_LE((box.centre - screen_centre).manhattanLength(), 2);
  EXPECT_EQ(form->DA.back(), 0x1F8000000u);  // the passes really ran
}

TEST(Application, ClosingTheMainWindowWhileIdleEndsTheLoop) {
  ui::TApplication& application = *ui::Application;
  application.CreateForm(Form1);
  ASSERT_EQ(application.MainForm(), Form1);
  // Queued now but fired only when the loop in Run turns, so the window is closed from inside a
  // running loop with no button's handler at work.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(Form1->Visible());
    Form1->Close();
  });
  application.Run();  // returns only when the loop ends
  EXPECT_FALSE(Form1->Visible());
}

}  // namespace
}  // namespace combobench
