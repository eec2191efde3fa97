#pragma once
// Forms, the application object and the screen.
#include <functional>
#include <memory>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/sizeconstraints.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TMainMenu;

class EInvalidOperation : public Exception {
  using Exception::Exception;
};

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Fires OnCreate; called once the form is built (CreateForm does it).
  virtual void AfterConstruction();
  // Fires OnDestroy; called before the form is freed (the destructor does it
  // when no one did, but then the derived parts are already gone).
  virtual void BeforeDestruction();

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  // Without biSystemMenu the title bar carries no close box.
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  bool KeyPreviewEnabled() const override { return keyPreview_; }
  // Width and Height are the outer size, frame and title included; a
  // description's ClientWidth/ClientHeight set the client size once the
  // border style is known.
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  // The frame round the client area as the screen shows it (the widths in
  // Left, Top, Right, Bottom): the window manager's, asked of it also before
  // the window shows; where none tells, the frame the border style counts.
  // The outer size counts that frame whatever the screen shows, so a place
  // is judged on the screen by these.
  TRect ScreenFrame();
  // The whole window as the screen shows it, frame included.
  TRect ScreenRect();
  // Moves the window, and makes it smaller where it is bigger, so that the
  // whole window, its frame included, lies within the area (a screen's work
  // area); a window already inside stays where it is.
  void KeepWithin(const TRect& Area);

  void Show();
  void Hide();
  // Shows the form and runs a nested event loop until ModalResult is set.
  virtual int ShowModal();
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the current message has been handled.
  void Release();
  bool Modal() const { return modal_; }
  bool Active() const { return active_; }

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  bool SetFocusedControl(TWinControl* Control) override;
  void FocusControlGone(TWinControl* Control) override;
  void SetFocus() override;

  TCanvas* Canvas();
  // The menu bar shown above the client area.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  // What the form owns without a parent, then the controls on it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandle() override;
  void PaintWindow(TCanvas* Canvas) override;
  virtual void Paint();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  void VisibleChanging() override {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  TRect WindowDecoration() const override;

private:
  void ApplyWindowFlags();
  void PlaceTopLevelWidget();
  int loadedClientW_ = -1;
  int loadedClientH_ = -1;
  void ApplyPosition();
  void ShowingChanged();
  bool CloseModal();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  bool modal_ = false;
  bool active_ = false;
  bool created_ = false;
  bool destroyed_ = false;
  bool released_ = false;
  TModalResult modalResult_ = mrNone;
  TWinControl* activeControl_ = nullptr;
  TMainMenu* menu_ = nullptr;
  void PlaceMenuBar();
  struct Impl;
  std::unique_ptr<Impl> d_;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The form that a control stands on, or none.
TCustomForm* GetParentForm(TControl* Control);

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Makes the Qt application when the program has none yet.
  void Initialize(int* argc = nullptr, char** argv = nullptr);
  // Installs the toolkit's Swedish translations (done by Initialize), and
  // takes them away again.
  static void LoadToolkitTranslations();
  static void UnloadToolkitTranslations();
  // Makes a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    FormCreated(Reference);
  }
  TCustomForm* MainForm() const { return mainForm_; }

  String Title() const { return title_; }
  void SetTitle(const String& v);
  String ExeName() const;

  // Shows the main form and runs the event loop until Terminate (or the main
  // form closes).
  void Run();
  // Runs the events waiting now, then returns.
  void ProcessMessages();
  // Waits for the next event and runs it.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The exception barrier: called with the exception being handled (inside a
  // catch); OnException when set, else ShowException.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);
  TExceptionEvent OnException;

  // Hints: the long part of the hint of the control under the mouse.
  String Hint() const { return hint_; }
  void SetHint(const String& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  int HintPause = 500;
  int HintHidePause = 2500;
  TNotifyEvent OnHint;
  void DoMouseEnterHint(TControl* Control);
  void ControlDestroyed(TControl* Control);

  // The application's own message window: a message posted to it
  // (PostMessage(Application->Handle(), ...)) reaches OnMessage on the main
  // thread; one it leaves unhandled goes to the default handling.
  HWND Handle();
  std::function<void(TMessage& Msg, bool& Handled)> OnMessage;

  // Runs a message box (Windows flags, MB_ constants); answers IDOK and kin.
  int MessageBox(const String& Text, const String& Caption, int Flags = 0);

  // Forms in the order they were made.
  const std::vector<TCustomForm*>& Forms() const { return forms_; }
  void FormRegistered(TCustomForm* Form);
  void FormCreated(TCustomForm* Form);
  void FormDestroyed(TCustomForm* Form);
  // Modal loops running now, innermost last (Terminate ends them all).
  void ModalStarted(void* loop);
  void ModalEnded(void* loop);

private:
  String title_;
  String hint_;
  bool showHint_ = true;
  bool terminated_ = false;
  TCustomForm* mainForm_ = nullptr;
  std::vector<TCustomForm*> forms_;
  std::vector<void*> modalLoops_;
  void* runLoop_ = nullptr;
  HWND handle_ = nullptr;
};

extern TApplication* Application;

struct TMonitor {
  int MonitorNum = 0;
  bool Primary = false;
  TRect BoundsRect;
  TRect WorkareaRect;
  int Left() const { return BoundsRect.Left; }
  int Top() const { return BoundsRect.Top; }
  int Width() const { return BoundsRect.Width(); }
  int Height() const { return BoundsRect.Height(); }
};

class TScreen : public TComponent {
public:
  TScreen();
  ~TScreen() override;
  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  int WorkAreaLeft() const { return WorkAreaRect().Left; }
  int WorkAreaTop() const { return WorkAreaRect().Top; }
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  TRect DesktopRect() const;
  int MonitorCount() const;
  TMonitor Monitors(int i) const;
  int PixelsPerInch() const { return 96; }

  // crDefault restores the controls' own cursors.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  HCURSOR Cursors(TCursor c) const { return CursorHandle(c); }
  // A custom cursor under an index of the program's own (LoadCursor's);
  // controls whose Cursor is that index show it.
  void SetCursors(TCursor c, HCURSOR Handle) { SetScreenCursor(c, Handle); }

  // The installed font faces, sorted.
  TStrings* Fonts();

  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  int FormCount() const { return static_cast<int>(Application->Forms().size()); }
  TCustomForm* Forms(int i) const { return Application->Forms().at(static_cast<size_t>(i)); }

private:
  TCursor cursor_ = crDefault;
  std::unique_ptr<TStringList> fonts_;
};

extern TScreen* Screen;

// A modal message box of the class library's kind: the type gives the icon
// and the title, the buttons come in the library's order. Answers the modal
// result of the button pressed (mrYes, mrOk, ...); Escape and closing answer
// that of Cancel, else No, else OK.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

// Answers of MessageBox.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
enum : int {
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
};
