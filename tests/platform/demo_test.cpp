// A small window put together the way the program's windows are: a
// custom-painted control, standard controls, a timer and a modal dialog.
#include <QTimer>
#include <string>

#include "platform/visual/extctrls.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A vertical level meter: the lower Percent of its height in UsedColor.
class LevelMeter : public TCustomControl {
public:
  explicit LevelMeter(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 30, 100); }
  int Percent() const { return percent_; }
  void SetPercent(int v) {
    v = std::clamp(v, 0, 100);
    if (v == percent_) return;
    percent_ = v;
    Invalidate();
  }
  TColor UsedColor = clLime;

protected:
  void Paint() override {
    TCanvas* c = Canvas();
    int used = ClientHeight() * percent_ / 100;
    c->Brush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, ClientWidth(), ClientHeight() - used));
    c->Brush()->SetColor(UsedColor);
    c->FillRect(Rect(0, ClientHeight() - used, ClientWidth(), ClientHeight()));
  }

private:
  int percent_ = 0;
};

class DemoDialog : public TForm {
public:
  explicit DemoDialog(TComponent* owner) : TForm(owner) {
    SetCaption("Välj färg");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetBounds(0, 0, 200, 80);
    red = new TButton(this);
    red->SetParent(this);
    red->SetCaption("&Röd");
    red->SetModalResult(mrYes);
    red->SetBounds(10, 40, 75, 25);
    cancel = new TButton(this);
    cancel->SetParent(this);
    cancel->SetCaption("Avbryt");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    cancel->SetBounds(110, 40, 75, 25);
  }
  TButton* red;
  TButton* cancel;
};

class DemoForm : public TForm {
public:
  explicit DemoForm(TComponent* owner) : TForm(owner) {
    SetCaption("Demonstration");
    SetBounds(100, 100, 300, 200);
    SetColor(clWhite);
    meter = new LevelMeter(this);
    meter->SetParent(this);
    meter->SetBounds(10, 10, 30, 100);
    seat = new TShape(this);
    seat->SetParent(this);
    seat->SetBounds(60, 10, 50, 50);
    seat->SetShape(stCircle);
    seat->Brush()->SetColor(clSilver);
    choose = new TButton(this);
    choose->SetParent(this);
    choose->SetCaption("Färg...");
    choose->SetBounds(60, 150, 100, 25);
    choose->OnClick = [this](TObject*) {
      DemoDialog dlg(this);
      QTimer::singleShot(0, [&dlg] {
        (void)QTest::qWaitForWindowExposed(WidgetOf(&dlg), 2000);
        winharness::Click(dlg.red);
      });
      if (dlg.ShowModal() == mrYes) seat->Brush()->SetColor(clRed);
    };
    ticker = new TTimer(this);
    ticker->SetInterval(5);
    ticker->OnTimer = [this](TObject*) {
      meter->SetPercent(meter->Percent() + 25);
      if (meter->Percent() == 50) ticker->SetEnabled(false);
    };
  }
  LevelMeter* meter;
  TShape* seat;
  TButton* choose;
  TTimer* ticker;
};

class DemoTest : public WindowTest {};

TEST_F(DemoTest, TheDemonstrationWindowPaintsWhatItsPartsSay) {
  DemoForm form(nullptr);
  ShowAndWait(&form);
  for (int i = 0; i < 200 && form.ticker->Enabled(); ++i) QTest::qWait(5);
  EXPECT_EQ(form.meter->Percent(), 50);
  Click(form.choose);
  Pump();

  QImage img = Grab(&form);
  ASSERT_EQ(img.width(), form.ClientWidth());
  // The meter: black above the level, green below, the form white around it.
  EXPECT_EQ(PixelAt(img, 25, 30), clBlack);
  EXPECT_EQ(PixelAt(img, 25, 59), clBlack);
  EXPECT_EQ(PixelAt(img, 25, 60), clLime);
  EXPECT_EQ(PixelAt(img, 25, 105), clLime);
  EXPECT_EQ(PixelAt(img, 45, 60), clWhite);
  // The seat turned red through the dialog; its corner is still the form.
  EXPECT_EQ(PixelAt(img, 85, 35), clRed);
  EXPECT_EQ(PixelAt(img, 61, 11), clWhite);
  // The button draws itself: not all of it is the form's colour.
  int other = 0;
  for (int x = 62; x < 158; ++x)
    if (PixelAt(img, x, 162) != clWhite) ++other;
  EXPECT_GT(other, 0);
  EXPECT_TRUE(exceptions.empty());
  img.save(QString::fromStdString(testing::TempDir() + "demo.png"));
}

}  // namespace
