#pragma once
// Docking: the dock manager a dock site lays its clients out with, the
// layer's standard one, and the small form a control floats in.
#include "platform/visual/controls.h"
#include "platform/visual/forms.h"
#include "platform/visual/frame3d.h"

// What a dock site asks of its manager. The site makes one with
// CreateDockManager when it is a dock site that uses a dock manager, and
// frees it with itself.
class TDockManager {
public:
  virtual ~TDockManager() = default;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  // The client's place on the site, its grabber band included.
  virtual void GetControlBounds(TControl* Control, TRect& CtlBounds) = 0;
  // A client arrives: before (alLeft, alTop) or after (alRight, alBottom)
  // DropCtl, else after the last.
  virtual void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) = 0;
  virtual void RemoveControl(TControl* Control) = 0;
  // Draws what the site shows beside its clients (grabbers, captions).
  virtual void PaintSite(TCanvas* Canvas) = 0;
  // Where Client would go (on the screen), for the dock frame.
  virtual void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) = 0;
  // Places the clients again (the site changed size, a client came or went).
  virtual void ResetBounds(bool Force) = 0;
  // The site's own mouse messages, before the site handles them; true when
  // the manager took the message (a press on a grabber, the close button).
  virtual bool SiteMouseMessage(TMessage& Message) { return false; }
};

// The standard manager: the clients side by side in equal shares (left to
// right on a site aligned to the top or bottom, else top to bottom), each
// with a grabber band (on its left on such a site, else on top) that drags
// it away and whose close button hides it.
class TDockTree : public TDockManager {
public:
  explicit TDockTree(TWinControl* DockSite);
  TWinControl* DockSite() const { return site_; }
  int GrabberSize() const { return grabberSize_; }
  void SetGrabberSize(int v);
  // The clients in their order, hidden ones included.
  const std::vector<TControl*>& Clients() const { return clients_; }

  void BeginUpdate() override { ++updating_; }
  void EndUpdate() override;
  void GetControlBounds(TControl* Control, TRect& CtlBounds) override;
  void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) override;
  void RemoveControl(TControl* Control) override;
  void PaintSite(TCanvas* Canvas) override;
  void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) override;
  void ResetBounds(bool Force) override;
  bool SiteMouseMessage(TMessage& Message) override;

protected:
  // The grabber bands lie across the top of each client (else down its left).
  bool GrabbersOnTop() const;
  // Moves a client's zone to where the client itself goes (off the grabber band).
  virtual void AdjustDockRect(TControl* Control, TRect& ARect);
  // Draws the grabber band and close button of a client whose zone is ARect.
  virtual void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect);
  // The close button within a zone.
  virtual TRect CloseButtonRect(const TRect& Zone) const;

private:
  // The zones of the visible clients in the site's client coordinates;
  // with Extra the zones as they would be with Extra inserted.
  std::vector<std::pair<TControl*, TRect>> Zones(TControl* Extra = nullptr, TAlign At = alNone,
                                                 TControl* DropCtl = nullptr) const;
  std::vector<TControl*> Ordered(TControl* Extra, TAlign At, TControl* DropCtl) const;
  TWinControl* site_;
  std::vector<TControl*> clients_;
  int grabberSize_ = 12;
  int updating_ = 0;
  bool resetPending_ = false;
  TControl* closePressed_ = nullptr;
};

// The small form a control floats in when dropped where no site takes it.
// Closing it hides it with its control; it goes away when its control
// docks elsewhere or is freed.
class TCustomDockForm : public TCustomForm {
public:
  explicit TCustomDockForm(TComponent* AOwner);
  ~TCustomDockForm() override;

private:
  friend struct DockInternals;
  TAlign clientAlign_ = alNone;  // the client's own alignment, given back when it leaves
};
