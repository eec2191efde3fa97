#include "platform/visual/forms.h"
#include "platform/visual/eventbarrier.h"
#include "platform/visual/modaldialog.h"
#include "platform/visual/modalstate.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>
#include <utility>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "platform/visual/abovemodal.h"
#include "platform/visual/focusarrival.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/translation.h"
#include "platform/visual/menus.h"
#include "platform/visual/syscommand.h"
#include "platform/visual/graphics_qt.h"
#include "platform/runtime/mainthread.h"
#include "platform/desktop/shell.h"

TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();

TCustomForm* GetParentForm(TControl* Control) {
  TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

// ---------------------------------------------------------------- TCustomForm

struct TCustomForm::Impl {
  std::vector<QEventLoop*> loops;
};

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), d_(std::make_unique<Impl>()) {
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  Application->FormRegistered(this);
}

TCustomForm::~TCustomForm() {
  BeforeDestruction();
  for (QEventLoop* l : d_->loops) l->exit();
  Application->FormDestroyed(this);
}

void TCustomForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      Application->HandleException(this);
    }
  }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  // The outer size stays; the client area follows the new frame. The window
  // made again may report its old client size as new bounds meanwhile.
  TRect outer = BoundsRect();
  borderStyle_ = v;
  ApplyWindowFlags();
  if (!HandleAllocated()) return;
  SetBounds(outer.Left, outer.Top, outer.Width(), outer.Height());
  BoundsChanged(true);
}

TRect TCustomForm::WindowDecoration() const {
  if (Parent()) return Rect(0, 0, 0, 0);
  int frame = 0, caption = 0;
  switch (borderStyle_) {
    case bsNone: break;
    case bsSizeable: frame = GetSystemMetrics(SM_CXFRAME); caption = GetSystemMetrics(SM_CYCAPTION); break;
    case bsSingle:
    case bsDialog: frame = GetSystemMetrics(SM_CXDLGFRAME); caption = GetSystemMetrics(SM_CYCAPTION); break;
    case bsToolWindow: frame = GetSystemMetrics(SM_CXDLGFRAME); caption = GetSystemMetrics(SM_CYSMCAPTION); break;
    case bsSizeToolWin: frame = GetSystemMetrics(SM_CXFRAME); caption = GetSystemMetrics(SM_CYSMCAPTION); break;
  }
  return Rect(frame, frame + caption, frame, frame);
}

void TCustomForm::SetClientWidth(int v) {
  if (ComponentState() & csLoading)
    loadedClientW_ = v;
  else
    TControl::SetClientWidth(v);
}

void TCustomForm::SetClientHeight(int v) {
  if (ComponentState() & csLoading)
    loadedClientH_ = v;
  else
    TControl::SetClientHeight(v);
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  if (loadedClientW_ >= 0) TControl::SetClientWidth(loadedClientW_);
  if (loadedClientH_ >= 0) TControl::SetClientHeight(loadedClientH_);
  loadedClientW_ = loadedClientH_ = -1;
}

TRect TCustomForm::ScreenFrame() {
  const TRect counted = WindowDecoration();
  if (Parent() || borderStyle_ == bsNone) return counted;
  QMargins m;
  if (!WindowManagerFrame(WidgetOf(this), m)) return counted;
  return Rect(m.left(), m.top(), m.right(), m.bottom());
}

TRect TCustomForm::ScreenRect() {
  const TRect d = WindowDecoration(), f = ScreenFrame();
  const int x = Left() + d.Left, y = Top() + d.Top;
  return Rect(x - f.Left, y - f.Top, x + WidgetWidth() + f.Right, y + WidgetHeight() + f.Bottom);
}

void TCustomForm::KeepWithin(const TRect& Area) {
  if (Parent() || Area.Width() <= 0 || Area.Height() <= 0) return;
  // Judged by the frame the screen shows: the counted one may stand a few
  // pixels beyond it (a window at the screen's top left would be pushed
  // down and right) or fall short of it (a window as big as the area would
  // end past its edges).
  const TRect d = WindowDecoration(), f = ScreenFrame();
  const TRect r = ScreenRect();
  const int w = std::min(r.Width(), Area.Width()), h = std::min(r.Height(), Area.Height());
  const int x = std::clamp(r.Left, Area.Left, Area.Right - w), y = std::clamp(r.Top, Area.Top, Area.Bottom - h);
  if (x == r.Left && y == r.Top && w == r.Width() && h == r.Height()) return;
  const int clientW = std::max(0, w - f.Left - f.Right), clientH = std::max(0, h - f.Top - f.Bottom);
  SetBounds(x + f.Left - d.Left, y + f.Top - d.Top, clientW + d.Left + d.Right, clientH + d.Top + d.Bottom);
}

void TCustomForm::PlaceTopLevelWidget() {
  TRect d = WindowDecoration();
  WidgetOf(this)->setGeometry(Left() + d.Left, Top() + d.Top, WidgetWidth(), WidgetHeight());
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  if (v == borderIcons_) return;
  borderIcons_ = v;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  if (!HandleAllocated()) return;
  QWidget* w = WidgetOf(this);
  switch (v) {
    case wsMinimized: w->setWindowState(Qt::WindowMinimized); break;
    case wsMaximized: w->setWindowState(Qt::WindowMaximized); break;
    default: w->setWindowState(Qt::WindowNoState); break;
  }
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (!Parent()) {
    Params.Style = WS_CLIPCHILDREN;
    if (borderStyle_ != bsNone) Params.Style |= WS_CAPTION | WS_SYSMENU;
    if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  }
}

void TCustomForm::CreateWindowHandle() {
  ApplyWindowFlags();
  PlaceMenuBar();
  if (!Parent()) WidgetOf(this)->setWindowTitle(QString::fromUtf8(Caption().c_str()));
}

void TCustomForm::ApplyWindowFlags() {
  if (!HandleAllocated() || Parent()) return;
  QWidget* w = WidgetOf(this);
  bool wasVisible = w->isVisible();
  Qt::WindowFlags f = Qt::Window;
  switch (borderStyle_) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default: break;
  }
  if (!borderIcons_.Contains(biSystemMenu) && borderStyle_ != bsNone)
    f = (f & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)) |
        Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  w->setWindowFlags(f);
  bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
  if (fixed)
    w->setFixedSize(WidgetWidth(), WidgetHeight());
  else {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  // New flags make the window anew, and the toolkit takes the place it had
  // for its frame's: a window manager would then put the frame where the
  // client stood, a title bar lower at every start. The client's place is
  // given again.
  PlaceTopLevelWidget();
  if (wasVisible) w->show();
}

void TCustomForm::ApplyPosition() {
  // Centred windows are centred again at every showing: a dialog shown many
  // times with other sizes stays over its owner.
  if (Parent()) return;
  TRect area;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      area = Screen->WorkAreaRect();
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* ref = Application->MainForm();
      if (position_ == poOwnerFormCenter) {
        if (auto* o = dynamic_cast<TCustomForm*>(Owner())) ref = o;
      }
      if (!ref || ref == this) {
        area = Screen->WorkAreaRect();
      } else {
        area = ref->BoundsRect();
      }
      break;
    }
    default:
      return;
  }
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(),
            Height());
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) {
    WidgetOf(this)->raise();
    WidgetOf(this)->activateWindow();
    // A window that stays on top stays in front of one shown after it, also
    // where the window system ignores the hint (no window manager).
    if (formStyle_ != fsStayOnTop)
      for (TCustomForm* f : Application->Forms())
        if (f != this && f->formStyle_ == fsStayOnTop && !f->Parent() && f->Visible() && f->HandleAllocated())
          WidgetOf(f)->raise();
  }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::ShowingChanged() {
  if (Parent()) return;
  if (!Visible() && !HandleAllocated()) return;
  HandleNeeded();
  QWidget* w = WidgetOf(this);
  if (Visible()) {
    ApplyPosition();
    try {
      DoShow();
    } catch (...) {
      Application->HandleException(this);
    }
    if (!Visible()) return;
    PlaceTopLevelWidget();
    w->show();
    if (activeControl_ && activeControl_->CanFocus()) {
      activeControl_->SetFocus();
    } else {
      // Like a dialog: the first tab stop takes the focus.
      SelectNext(nullptr, true, true);
    }
  } else {
    try {
      DoHide();
    } catch (...) {
      Application->HandleException(this);
    }
    w->hide();
  }
}

namespace {
// A window shown for a modal window before that one was up (the tool window
// its OnShow makes) was judged by Qt against the modal window beneath, and
// Qt judges a blocked window again only when a modal window goes: judged
// now, a window of this one's family takes the operator's input.
void UnblockFamilyOf(QWidget* modal) {
  QWindow* m = modal->windowHandle();
  if (!m) return;
  for (QWindow* w : QGuiApplication::topLevelWindows()) {
    if (w == m || !m->isAncestorOf(w, QWindow::IncludeTransients)) continue;
    QWindow* parent = w->transientParent();
    w->setTransientParent(nullptr);
    w->setTransientParent(parent);
  }
}
}  // namespace

int TCustomForm::ShowModal() {
  // Once the application ends no window waits for an answer, nor shows.
  if (Application->Terminated()) return mrCancel;
  if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  ReleaseCapture();
  modal_ = true;
  modalResult_ = mrNone;
  // The window active before the dialog is active again after it.
  QPointer<QWidget> wasActive = QApplication::activeWindow();
  HandleNeeded();
  WidgetOf(this)->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  d_->loops.push_back(&loop);
  Application->ModalStarted(&loop);
  struct Cleanup {
    TCustomForm* f;
    QEventLoop* l;
    ~Cleanup() {
      Application->ModalEnded(l);
      auto& v = f->d_->loops;
      v.erase(std::remove(v.begin(), v.end(), l), v.end());
    }
  } cleanup{this, &loop};
  try {
    PlaceAboveModalWindow(WidgetOf(this));
    Show();
    if (HandleAllocated()) UnblockFamilyOf(WidgetOf(this));
    for (;;) {
      if (modalResult_ == mrNone && !Application->Terminated()) loop.exec(QEventLoop::DialogExec);
      // A terminating application ends the dialog without asking it: a form
      // that refused to close would otherwise spin here for ever.
      if (Application->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      if (modalResult_ != mrNone && CloseModal()) break;
    }
  } catch (...) {
    modal_ = false;
    Hide();
    throw;
  }
  modal_ = false;
  Hide();
  if (HandleAllocated()) WidgetOf(this)->setWindowModality(Qt::NonModal);
  if (wasActive && wasActive->isVisible()) wasActive->activateWindow();
  return modalResult_;
}

bool TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone:
      modalResult_ = mrNone;
      return false;
    case caFree:
      Release();
      return true;
    default:
      return true;
  }
}

void TCustomForm::SetModalResult(TModalResult v) {
  modalResult_ = v;
  if (v != mrNone && modal_)
    for (QEventLoop* l : d_->loops) l->exit();
}

void TCustomForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Release() {
  if (released_) return;
  released_ = true;
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == activeControl_) return;
  if (Control && !ContainsControl(Control)) throw EInvalidOperation("The control is not on this form");
  if (Control && Showing() && Control->CanFocus()) {
    Control->SetFocus();
    return;
  }
  SetFocusedControl(Control);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == activeControl_) {
    // Chosen while the form was hidden and focused now: the buttons learn
    // which of them Enter presses (their window was made meanwhile).
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
  }
  TWinControl* old = activeControl_;
  activeControl_ = Control;
  // Exit the controls that lose the focus, innermost first, up to the common
  // parent; then enter the new ones, outermost first.
  std::vector<TWinControl*> oldChain, newChain;
  for (TControl* c = old; c && c != this; c = c->Parent()) oldChain.push_back(static_cast<TWinControl*>(c));
  for (TControl* c = Control; c && c != this; c = c->Parent()) newChain.push_back(static_cast<TWinControl*>(c));
  while (!oldChain.empty() && !newChain.empty() && oldChain.back() == newChain.back()) {
    oldChain.pop_back();
    newChain.pop_back();
  }
  for (TWinControl* c : oldChain) {
    c->Perform(CM_EXIT);
    if (activeControl_ != Control) return false;
  }
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    (*it)->Perform(CM_ENTER);
    if (activeControl_ != Control) return false;
  }
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
  return true;
}

void TCustomForm::FocusControlGone(TWinControl* Control) {
  if (activeControl_ && Control && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
}

void TCustomForm::SetFocus() {
  HandleNeeded();
  if (!Showing()) throw Exception("Cannot focus a disabled or invisible window");
  WidgetOf(this)->activateWindow();
  if (activeControl_)
    activeControl_->SetFocus();
  else
    WidgetOf(this)->setFocus(Qt::OtherFocusReason);
}

TCanvas* TCustomForm::Canvas() {
  HandleNeeded();
  if (InPaint() && PaintCanvas()) return PaintCanvas();
  return ClientCanvas();
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  TWinControl::GetChildren(Proc, Root);
}

void TCustomForm::PaintWindow(TCanvas*) { Paint(); }

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == menu_) return;
  if (menu_) {
    menu_->RemoveFreeNotification(this);
    if (HandleAllocated()) MenuBarOf(menu_)->hide();
  }
  menu_ = Value;
  if (menu_) menu_->FreeNotification(this);
  // The client area starts below the bar: the window is made again around
  // it, and shown again when it was showing.
  if (!HandleAllocated()) return;
  bool showing = WidgetOf(this)->isVisible();
  RecreateWnd();
  Realign();
  if (!showing) return;
  QWidget* w = WidgetOf(this);
  PlaceTopLevelWidget();
  w->show();
  if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == menu_) menu_ = nullptr;
}

void TCustomForm::PlaceMenuBar() {
  if (!menu_ || !HandleAllocated()) return;
  QWidget* bar = MenuBarOf(menu_);
  if (bar->parentWidget() != WidgetOf(this)) bar->setParent(WidgetOf(this));
  bar->setGeometry(0, 0, WidgetWidth(), bar->sizeHint().height());
  bar->show();
  // The bar made the client area smaller: the aligned controls follow.
  Realign();
}

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SYSCOMMAND:
      if (StartSystemMoveSize(this, M.WParam)) return;
      break;
    case WM_NCCALCSIZE:
      if (menu_) reinterpret_cast<TRect*>(M.LParam)->Top += MenuBarOf(menu_)->sizeHint().height();
      return;
    case WM_SIZE:
      PlaceMenuBar();
      break;
    case CM_VISIBLECHANGED:
      ShowingChanged();
      return;
    case CM_DIALOGKEY:
      if (M.WParam == VK_TAB) {
        if (GetKeyState(VK_CONTROL) < 0) break;
        controls_detail::KeyFocusScope byTab(TFocusArrival::Tab);
        SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
        M.Result = 1;
        return;
      }
      if (M.WParam == VK_LEFT || M.WParam == VK_RIGHT || M.WParam == VK_UP || M.WParam == VK_DOWN) {
        if (activeControl_ && activeControl_->Parent()) {
          controls_detail::KeyFocusScope byArrow(TFocusArrival::Arrow);
          activeControl_->Parent()->SelectNext(activeControl_, M.WParam == VK_RIGHT || M.WParam == VK_DOWN,
                                               false);
          M.Result = 1;
        }
        return;
      }
      break;
    case WM_NEXTDLGCTL:
      // A handle in WParam when LParam says so; else the next (0) or
      // previous tab stop after the active control.
      if (LOWORD(M.LParam)) {
        TWinControl* c = FindControl(reinterpret_cast<HWND>(M.WParam));
        if (c && ContainsControl(c) && c->CanFocus()) c->SetFocus();
      } else {
        SelectNext(activeControl_, M.WParam == 0, true);
      }
      M.Result = 0;
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_ACTIVATE:
      if (M.WParam && !active_) {
        active_ = true;
        Activate();
      } else if (!M.WParam && active_) {
        active_ = false;
        Deactivate();
      }
      break;
    case CM_RELEASE:
      delete this;
      return;
    case WM_SHOWWINDOW:
      if (!M.WParam && Visible() && HandleAllocated() && !WidgetOf(this)->isVisible() && !modal_) {
        // Hidden by the window system (closed without us).
      }
      break;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {
  SetMainThreadExceptionHandler([this] { HandleException(this); });
  InstallFileOperationProgressWindow();
}

TApplication::~TApplication() {
  if (handle_) DeallocateHWnd(handle_);
  SetMainThreadExceptionHandler(nullptr);
}

HWND TApplication::Handle() {
  if (!handle_)
    handle_ = AllocateHWnd([this](TMessage& Msg) {
      bool handled = false;
      if (OnMessage) OnMessage(Msg, handled);
      if (!handled) Msg.Result = DefWindowProc(handle_, Msg.Msg, Msg.WParam, Msg.LParam);
    });
  return handle_;
}

void TApplication::Initialize(int* argc, char** argv) {
  if (QCoreApplication::instance()) return;
  static int defaultArgc = 1;
  static char name[] = "veruriviz";
  static char* defaultArgv[] = {name, nullptr};
  if (!argc || !argv) {
    argc = &defaultArgc;
    argv = defaultArgv;
  }
  MakeToolkitApplication(*argc, argv);
  LoadFormatSettings();
  LoadToolkitTranslations();
}

namespace {
// The standard buttons of the toolkit's dialogs, which its installed Swedish
// translation may lack.
class StandardButtonTexts : public QTranslator {
public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (!context || !source || std::strcmp(context, "QPlatformTheme") != 0) return QString();
    static const std::pair<const char*, const char*> texts[] = {
        {"OK", "OK"},          {"Save", "Spara"},          {"Save All", "Spara alla"}, {"Open", "Öppna"},
        {"&Yes", "&Ja"},       {"Yes to &All", "Ja till &alla"}, {"&No", "&Nej"}, {"N&o to All", "N&ej till alla"},
        {"Abort", "Avbryt"},   {"Retry", "Försök igen"},   {"Ignore", "Ignorera"},     {"Close", "Stäng"},
        {"Cancel", "Avbryt"},  {"Discard", "Förkasta"},    {"Help", "Hjälp"},          {"Apply", "Verkställ"},
        {"Reset", "Återställ"}, {"Restore Defaults", "Återställ standardvärden"},
    };
    for (const auto& [from, to] : texts)
      if (std::strcmp(source, from) == 0) return QString::fromUtf8(to);
    return QString();
  }
};
}  // namespace

namespace {
std::vector<QTranslator*>& ToolkitTranslators() {
  static std::vector<QTranslator*> installed;
  return installed;
}
}  // namespace

void TApplication::LoadToolkitTranslations() {
  UnloadToolkitTranslations();
  // The program speaks Swedish: so do the toolkit's own dialogs (file, print,
  // colour, font), with the toolkit's translations where they are installed.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qt_sv", "qtbase_sv"}) {
    auto* t = new QTranslator(QCoreApplication::instance());
    if (t->load(QString::fromLatin1(name), folder)) {
      QCoreApplication::installTranslator(t);
      ToolkitTranslators().push_back(t);
    } else {
      delete t;
    }
  }
  auto* buttons = new StandardButtonTexts(QCoreApplication::instance());
  QCoreApplication::installTranslator(buttons);
  ToolkitTranslators().push_back(buttons);
  QCoreApplication::installTranslator(ToolkitTranslators().emplace_back(NewToolkitSwedish(QCoreApplication::instance())));
}

void TApplication::UnloadToolkitTranslations() {
  for (QTranslator* t : ToolkitTranslators()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  ToolkitTranslators().clear();
}

// The title stays the program's own: handed to the toolkit as its display
// name, X would add it after every window's caption, and a small dialog's
// title bar would show its own name cut short.
void TApplication::SetTitle(const String& v) { title_ = v; }

String TApplication::ExeName() const {
  return QCoreApplication::applicationFilePath().toUtf8().toStdString();
}

void TApplication::FormRegistered(TCustomForm* Form) {
  if (std::find(forms_.begin(), forms_.end(), Form) == forms_.end()) forms_.push_back(Form);
}

void TApplication::FormCreated(TCustomForm* Form) {
  if (!mainForm_) mainForm_ = Form;
  Form->AfterConstruction();
}

void TApplication::FormDestroyed(TCustomForm* Form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
  if (mainForm_ == Form) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (terminated_) return;
  if (mainForm_) mainForm_->Show();
  QEventLoop loop;
  runLoop_ = &loop;
  while (!terminated_) {
    loop.exec();
  }
  runLoop_ = nullptr;
}

void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

namespace {

// A window of the toolkit's own that waits for the operator: a menu
// dropped down (its loop or a menu bar's), or a dialog other than a
// progress window (the work a progress window shows ends by itself).
bool AwaitsAnAnswer(QObject* o) {
  if (qobject_cast<QMenu*>(o)) return true;
  return qobject_cast<QDialog*>(o) && !qobject_cast<QProgressDialog*>(o);
}

// Marks a dialog whose loop the layer runs (ExecModalDialog): its caller
// reads the end as cancel whichever way it closes.
const char* const RunByTheLayer = "vrRunByTheLayer";

void CloseToolkitWindow(QWidget* w) {
  // A question the toolkit asks in its own loop is read by the toolkit's
  // code, and a box closed without a button reads as no answer, which some
  // take for yes (the print dialog prints over an existing file unless told
  // No). The end answers it as Escape does: Cancel, else No, else its only
  // button.
  if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->property(RunByTheLayer).toBool()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &escape);
  }
  if (!w->isVisible()) return;
  if (auto* d = qobject_cast<QDialog*>(w)) {
    d->reject();
  } else {
    w->close();
  }
  // A window that refused to close is hidden all the same: its loop ends
  // with it.
  if (w->isVisible()) w->hide();
}

// The toolkit runs loops of its own that the layer never sees: a menu's,
// and the questions its dialogs ask inside theirs ("…already exists,
// replace?" of the file dialog, a printer's properties). Each one ends as
// its window closes; the loop beneath then runs on to its own end.
void CloseToolkitWindows() {
  // Popups first, innermost first: a submenu closes before its menu.
  for (int i = 0; i < 64; ++i) {
    QPointer<QWidget> popup = QApplication::activePopupWidget();
    if (!popup) break;
    CloseToolkitWindow(popup);
    if (popup && popup == QApplication::activePopupWidget()) break;  // nothing more can be done
  }
  // Then the modal windows from the innermost out: a question closes
  // before the dialog that asked it, so the dialog never reads it as
  // closed by its own going.
  for (int i = 0; i < 64; ++i) {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (!modal || !AwaitsAnAnswer(modal)) break;
    CloseToolkitWindow(modal);
    if (modal && modal == QApplication::activeModalWidget()) break;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QPointer<QWidget> window = w;
    if (window && window->isVisible() && AwaitsAnAnswer(window)) CloseToolkitWindow(window);
  }
}

// Once the application ends, a toolkit window that comes up all the same
// (a question the toolkit asks while an answer from before the end is
// being handled) closes as soon as it shows: nobody answers it any more.
class LateWindowCloser : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && AwaitsAnAnswer(o)) {
      QPointer<QWidget> w = static_cast<QWidget*>(o);
      QMetaObject::invokeMethod(
          this, [w] {
            if (w && w->isVisible()) CloseToolkitWindow(w);
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

void TApplication::Terminate() {
  // Sticky: a modal loop entered from now on does not wait (ShowModal and
  // ExecModalDialog look before they run one).
  const bool first = !terminated_;
  terminated_ = true;
  for (void* l : modalLoops_) static_cast<QEventLoop*>(l)->exit();
  if (runLoop_) static_cast<QEventLoop*>(runLoop_)->exit();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  CloseToolkitWindows();
  if (first) QCoreApplication::instance()->installEventFilter(new LateWindowCloser(QCoreApplication::instance()));
}

int ExecModalDialog(QDialog& dialog) {
  if (Application->Terminated()) return QDialog::Rejected;
  QEventLoop loop;
  bool finished = false;
  int result = QDialog::Rejected;
  const QMetaObject::Connection connection =
      QObject::connect(&dialog, &QDialog::finished, &loop, [&](int r) {
        result = r;
        finished = true;
        loop.exit();
      });
  Application->ModalStarted(&loop);
  struct Cleanup {
    QEventLoop* l;
    QMetaObject::Connection c;
    ~Cleanup() {
      QObject::disconnect(c);
      Application->ModalEnded(l);
    }
  } cleanup{&loop, connection};
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setResult(QDialog::Rejected);
  dialog.setProperty(RunByTheLayer, true);
  dialog.show();
  // A loop asked to end before it ran (the end came while the dialog was
  // being shown) is not entered at all.
  while (!finished && !Application->Terminated()) loop.exec(QEventLoop::DialogExec);
  if (!finished) dialog.hide();
  // Once the session ends nothing is chosen: an accept on its way as the
  // end came (a question inside the dialog the toolkit took for yes) is
  // dropped too.
  if (Application->Terminated()) return QDialog::Rejected;
  return finished ? result : static_cast<int>(QDialog::Rejected);
}

namespace {
int modalLoopsRunning = 0;  // Application's count, for ModalLoopsRunning
}  // namespace

int ModalLoopsRunning() { return modalLoopsRunning; }

void TApplication::ModalStarted(void* loop) {
  modalLoops_.push_back(loop);
  modalLoopsRunning = static_cast<int>(modalLoops_.size());
}

void TApplication::ModalEnded(void* loop) {
  modalLoops_.erase(std::remove(modalLoops_.begin(), modalLoops_.end(), loop), modalLoops_.end());
  modalLoopsRunning = static_cast<int>(modalLoops_.size());
}

namespace {
bool reportingException = false;

// One message at a time: what is raised while one is coming up (its box
// deactivates a window that acts again) is only logged; a handler that
// fails itself leaves the message to the layer's own box.
void ReportException(TApplication& app, TObject* Sender, const Exception& e) {
  if (reportingException) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return;
  }
  reportingException = true;
  struct Reset {
    ~Reset() { reportingException = false; }
  } reset;
  try {
    if (app.OnException)
      app.OnException(Sender, e);
    else
      app.ShowException(e);
  } catch (...) {
    if (app.OnException) app.ShowException(e);
  }
}
}  // namespace

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const EAbort&) {
    return;  // silent by design
  } catch (const Exception& e) {
    ReportException(*this, Sender, e);
  } catch (const std::exception& e) {
    // The library's own text is for a technician; the operator reads Swedish.
    std::fprintf(stderr, "%s\n", e.what());
    ReportException(*this, Sender, Exception(ExceptionText(&e)));
  } catch (...) {
    ReportException(*this, Sender, Exception(ExceptionText(nullptr)));
  }
}

void TApplication::ShowException(const Exception& E) {
  String msg = E.Message();
  if (!msg.empty() && msg.back() != '.') msg += '.';
  std::fprintf(stderr, "%s\n", msg.c_str());
  MessageBox(msg, title_, MB_ICONERROR);
}

void TApplication::SetHint(const String& v) {
  if (v == hint_) return;
  hint_ = v;
  if (OnHint) OnHint(this);
}

void TApplication::DoMouseEnterHint(TControl* Control) {
  String hint;
  for (TControl* c = Control; c; c = c->Parent())
    if (!c->Hint().empty()) {
      hint = c->Hint();
      break;
    }
  SetHint(GetLongHint(hint));
}

void TApplication::ControlDestroyed(TControl*) {}

namespace {
// Where the toolkit keeps mnemonics off, its box takes no letters: a letter,
// with Alt or alone, presses the button whose text underlines it ("&Ja").
class BoxLetters : public QObject {
public:
  explicit BoxLetters(QMessageBox* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    QChar letter;
    if (k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
      letter = QChar(u'a' + (k->key() - Qt::Key_A));
    else if (!k->text().isEmpty() && k->text()[0].isLetter())
      letter = k->text()[0].toLower();
    if (letter.isNull()) return false;
    for (QAbstractButton* b : box_->buttons()) {
      const QString text = b->text();
      for (qsizetype i = text.indexOf(u'&'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'&', i + 2)) {
        if (text[i + 1] == u'&') continue;
        if (text[i + 1].toLower() != letter) break;
        b->click();
        return true;
      }
    }
    return false;
  }

private:
  QMessageBox* box_;
};
}  // namespace

int TApplication::MessageBox(const String& Text, const String& Caption, int Flags) {
  QMessageBox box;
  box.installEventFilter(new BoxLetters(&box));
  box.setText(QString::fromUtf8(Text.c_str()));
  box.setWindowTitle(QString::fromUtf8((Caption.empty() ? title_ : Caption).c_str()));
  switch (Flags & 0xF0) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton b;
    int id;
  };
  std::vector<B> buttons;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (auto& b : buttons) all |= b.b;
  box.setStandardButtons(all);
  size_t def = (Flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[def].b);
  PlaceAboveModalWindow(&box);
  int r = ExecModalDialog(box);
  for (auto& b : buttons)
    if (b.b == r) return b.id;
  return IDCANCEL;
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  QMessageBox box;
  box.installEventFilter(new BoxLetters(&box));
  box.setText(QString::fromUtf8(Msg.c_str()));
  // The operator reads Swedish, the titles too.
  static const char* const titles[] = {"Varning", "Fel", "Information", "Bekräfta", nullptr};
  String title = titles[DlgType] ? titles[DlgType] : Application->Title();
  box.setWindowTitle(QString::fromUtf8(title.c_str()));
  switch (DlgType) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    default: break;
  }
  struct B {
    TMsgDlgBtn btn;
    QMessageBox::StandardButton qt;
    int result;
  };
  static const B all[] = {
      {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
      {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
      {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
      {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
      {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::SaveAll, mrYesToAll},
      {mbHelp, QMessageBox::Help, mrNone},
  };
  std::vector<std::pair<QAbstractButton*, int>> made;
  QAbstractButton* def = nullptr;
  QAbstractButton* cancel = nullptr;
  QAbstractButton* no = nullptr;
  QAbstractButton* ok = nullptr;
  QAbstractButton* yes = nullptr;
  for (const B& b : all) {
    if (!Buttons.Contains(b.btn)) continue;
    QAbstractButton* qb = box.addButton(b.qt);
    // Yes-to-all and All share no standard role of their own.
    if (b.btn == mbAll) qb->setText(QString::fromUtf8("&Alla"));
    if (b.btn == mbYesToAll) qb->setText(QString::fromUtf8("Ja till &alla"));
    made.emplace_back(qb, b.result);
    if (b.btn == mbCancel) cancel = qb;
    if (b.btn == mbNo) no = qb;
    if (b.btn == mbOK) ok = qb;
    if (b.btn == mbYes) yes = qb;
  }
  if (made.empty()) {
    ok = box.addButton(QMessageBox::Ok);
    made.emplace_back(ok, mrOk);
  }
  def = ok ? ok : yes ? yes : made.front().first;
  box.setDefaultButton(qobject_cast<QPushButton*>(def));
  QAbstractButton* esc = cancel ? cancel : no ? no : ok;
  if (esc) box.setEscapeButton(esc);
  ExecModalDialog(box);
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [qb, result] : made)
    if (qb == clicked) return result;
  return mrCancel;
}

// ---------------------------------------------------------------- TScreen

namespace {
TRect FromQRect(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }
}  // namespace

TScreen::TScreen() : TComponent(nullptr) {}
TScreen::~TScreen() = default;

int TScreen::Width() const { return PrimaryScreen() ? PrimaryScreen()->geometry().width() : 0; }
int TScreen::Height() const { return PrimaryScreen() ? PrimaryScreen()->geometry().height() : 0; }

TRect TScreen::WorkAreaRect() const {
  return PrimaryScreen() ? FromQRect(PrimaryScreen()->availableGeometry()) : TRect{};
}

TRect TScreen::DesktopRect() const {
  return PrimaryScreen() ? FromQRect(PrimaryScreen()->virtualGeometry()) : TRect{};
}

int TScreen::MonitorCount() const { return static_cast<int>(QGuiApplication::screens().size()); }

TMonitor TScreen::Monitors(int i) const {
  auto screens = QGuiApplication::screens();
  QScreen* s = screens.at(i);
  TMonitor m;
  m.MonitorNum = i;
  m.Primary = s == PrimaryScreen();
  m.BoundsRect = FromQRect(s->geometry());
  m.WorkareaRect = FromQRect(s->availableGeometry());
  return m;
}

void TScreen::SetCursor(TCursor v) {
  if (v == cursor_) return;
  if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
  cursor_ = v;
  if (v != crDefault) QApplication::setOverrideCursor(CursorOf(v));
}

TStrings* TScreen::Fonts() {
  if (!fonts_) {
    fonts_ = std::make_unique<TStringList>();
    for (const String& f : InstalledFontFaces()) fonts_->Add(f);
  }
  return fonts_.get();
}

TCustomForm* TScreen::ActiveForm() const {
  QWidget* w = QApplication::activeWindow();
  TWidgetHostBase* h = w ? HostOf(w) : nullptr;
  return h ? dynamic_cast<TCustomForm*>(h->Control) : nullptr;
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}
