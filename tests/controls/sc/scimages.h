#pragma once
// An action list whose one action shows a picture: a 10 x 10 lime square
// on a 16 x 16 see-through (fuchsia) ground, so a button showing it has
// exactly 100 lime pixels.
#include "platform/visual/actnlist.h"

namespace scimages {

struct PicturedAction {
  explicit PicturedAction(TComponent* owner) {
    images = new TImageList(owner);
    TBitmap picture(16, 16);
    picture.Canvas()->Brush()->SetColor(clFuchsia);
    picture.Canvas()->FillRect(Rect(0, 0, 16, 16));
    picture.Canvas()->Brush()->SetColor(clLime);
    picture.Canvas()->FillRect(Rect(3, 3, 13, 13));
    images->AddMasked(&picture, clFuchsia);
    list = new TActionList(owner);
    list->SetImages(images);
    action = new TAction(owner);
    action->SetActionList(list);
    action->SetCaption("Mikrofon");
    action->SetImageIndex(0);
  }
  TImageList* images;
  TActionList* list;
  TAction* action;
};

}  // namespace scimages
