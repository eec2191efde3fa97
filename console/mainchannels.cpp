// The main window's channel area (three microphone channels and the
// platform: who holds each, the button that takes the floor away, the image
// of an expired speaking time), the texts of the lists and the channel lines,
// and the layout of the channel area and the status bar.
#include <algorithm>
#include <array>

#include "console/display.h"
#include "console/main.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

namespace {
constexpr int StrFree = 142;
constexpr int StrUnknown = 159;
constexpr int StrFreeAnyway = 143;
constexpr int NoButtonDefault = 1;

// The four lines' controls: channel 1, 2, 3, platform.
std::array<TEdit*, 4> Shows(const TMainForm& f) {
  // The position in these arrays is the line's number throughout: 0 to 2 for the channels, 3 for
  // the platform. The three arrays must keep the same order, since callers use one index in all of
  // them.
  return {f.AudioChannelOneUserShow, f.AudioChannelTwoUserShow, f.AudioChannelThreeUserShow, f.PlatformUserShow};
}
std::array<TButton*, 4> Frees(const TMainForm& f) {
  return {f.FreeAudioChannel1Button, f.FreeAudioChannel2Button, f.FreeAudioChannel3Button, f.FreePlatformButton};
}
std::array<TImage*, 4> TimedOutImages(const TMainForm& f) {
  return {f.ChannelOneSpeakerTimedOutImage, f.ChannelTwoSpeakerTimedOutImage, f.ChannelThreeSpeakerTimedOutImage,
          f.PlatformSpeakerTimedOutImage};
}
}  // namespace

void TMainForm::LoadListAndChannelTexts() {
  const auto shows = Shows(*this);
  const int showHints[4] = {550, 552, 554, 555};
  const auto frees = Frees(*this);
  const auto images = TimedOutImages(*this);
  for (int i = 0; i < 4; ++i) {
    shows[i]->SetHint(LoadStr(showHints[i]));
    shows[i]->SetText(LoadStr(StrFree));
    frees[i]->SetHint(LoadStr(556));
    images[i]->SetHint(LoadStr(557));
  }
  SpeakerListLockButton->SetHint(LoadStr(579));
  ReplyListLockButton->SetHint(LoadStr(579));
  SpeakerListTalkButton->SetHint(LoadStr(570));
  ReplyListTalkButton->SetHint(LoadStr(570));
  SpeakerListPlatformTalkButton->SetHint(LoadStr(578));
  ReplyListPlatformTalkButton->SetHint(LoadStr(578));
  TSpeedButton* ranges[2][5] = {
      {SpeakerListRangeFirstButton, SpeakerListRangeUpOneLevelButton, SpeakerListRangeDownOneLevelButton,
       SpeakerListRangeLastButton, SpeakerListDeleteRangeButton},
      {ReplyListRangeFirstButton, ReplyListRangeUpOneLevelButton, ReplyListRangeDownOneLevelButton,
       ReplyListRangeLastButton, ReplyListDeleteRangeButton}};
  // Hints go by position, 571 for the first button up to 575 for the delete button, so the order
  // within both rows above matters.
  for (auto& list : ranges)
    for (int i = 0; i < 5; ++i) list[i]->SetHint(LoadStr(571 + i));
  SpeakerListTableCaption->SetCaption(LoadStr(576));
  ReplyListTableCaption->SetCaption(LoadStr(577));
  DrawListAndChannelGlyphs();
}

bool TMainForm::ChannelsFree() const {
  // The Tag holds the unit even while the channels are shown as unknown, so a channel that was
  // held when the line went away still counts as taken here.
  for (const TEdit* show : Shows(*this))
    if (show->Tag != 0) return false;
  return true;
}

// ---------------------------------------------------------------- owners

String TMainForm::CurrentSpeakersText() const {
  const auto shows = Shows(*this);
  const auto frees = Frees(*this);
  String text;
  for (int i = 0; i < 4; ++i) {
    // An enabled free button is the mark of a busy line. Channels shown as unknown have theirs
    // disabled and so drop out of the text, while a busy platform stays in it.
    if (!frees[i]->Enabled()) continue;
    if (!text.empty()) text += ", ";
    text += shows[i]->Text();
  }
  return text;
}

namespace {
void PrimaryDisplayCurrentSpeakers(const String& names) {
  if (DisplayForm) DisplayForm->CurrentSpeakersLabel->SetCaption(names);
}
}  // namespace

void TMainForm::ShowChannelSpeaker(int index, DWORD unit) {
  // The index here counts from 0, unlike the channel number of ShowSpeakerTimedOut, which counts
  // from 1.
  if (index < 0 || index > 3) return;
  const auto shows = Shows(*this);
  const auto frees = Frees(*this);
  const auto images = TimedOutImages(*this);
  // 1. A seated delegate's name before the privileged units' texts.
  String name;
  unsigned seat = 0;
  // The snapshot is held for the whole lookup, so the seat index found and the name read with it
  // belong to the same seat list.
  SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
  // A unit that matches no case is shown by its number, padded to eight digits: 42 becomes
  // "00000042".
  if (unit == 0)
    name = LoadStr(StrFree);
  else if (snapshot->FindSeatByUnitID(seat, static_cast<std::int32_t>(unit)))
    name = snapshot->Seats[seat].Name;
  else if (ConfController && unit == ConfController->GetChairmanUnit())
    name = LoadStr(140);
  else if (ConfController && unit == ConfController->GetPriorityUnit())
    name = LoadStr(141);
  else
    name = Format("%08u", static_cast<unsigned>(unit));
  // Without the line the engine's last word on a channel is not the truth.
  if (channelsUnknown_ && index < 3) {
    // With the button disabled the operator cannot free a channel whose state is not known, and
    // CurrentSpeakersText leaves the line out.
    frees[index]->SetEnabled(false);
    images[index]->SetVisible(false);
    shows[index]->SetText(LoadStr(StrUnknown));
    // The unit is kept although it is not shown; ShowChannelsUnknown reads it back to restore the
    // line.
    shows[index]->Tag = static_cast<long long>(unit);
    PrimaryDisplayCurrentSpeakers(CurrentSpeakersText());
    return;
  }
  // 2.
  frees[index]->SetEnabled(unit != 0);
  // Only a freed line loses its image here, so showing a unit that is still speaking once more
  // does not wipe its time-out mark.
  if (unit == 0) images[index]->SetVisible(false);
  shows[index]->SetText(name);
  shows[index]->Tag = static_cast<long long>(unit);
  // 3.
  PrimaryDisplayCurrentSpeakers(CurrentSpeakersText());
}

void TMainForm::ShowChannelsUnknown(bool unknown) {
  if (unknown == channelsUnknown_) return;
  // Set before the loop, because ShowChannelSpeaker reads the flag to choose between the unknown
  // text and the name.
  channelsUnknown_ = unknown;
  const auto shows = Shows(*this);
  // Each channel is shown again from its own Tag, and the name is looked up afresh. Index 3, the
  // platform, is left alone.
  for (int i = 0; i < 3; ++i) ShowChannelSpeaker(i, static_cast<DWORD>(shows[i]->Tag));
}

void TMainForm::ShowSpeakerTimedOut(int channel) {
  const auto images = TimedOutImages(*this);
  // Channels count from 1 here and 4 is the platform. While the channels are unknown only the
  // platform may show its image.
  if (channel < 1 || channel > 4 || (channelsUnknown_ && channel < 4)) return;
  images[channel - 1]->SetVisible(true);
}

void TMainForm::FreeAudioChannel1ButtonClick(TObject* Sender) {
  if (!ConfController) return;
  // 1. The platform: no question.
  if (Sender == FreePlatformButton) {
    ConfController->FreePlatform();
    FreePlatformButton->SetEnabled(false);
    return;
  }
  // 2. A channel.
  const auto frees = Frees(*this);
  // The search ends before the platform's button, which was dealt with above; a sender that is
  // none of the three channel buttons does nothing.
  const auto channels = frees.begin() + 3;
  const auto it = std::find(frees.begin(), channels, Sender);
  if (it == channels) return;
  const int index = static_cast<int>(it - frees.begin());
  DWORD unit = 0;
  BYTE kind = 0;
  // The engine is asked for the present holder instead of trusting the shown one; a channel
  // already empty needs no freeing. A kind other than 0 makes the operator confirm first.
  if (!ConfController->QueryChannel(index, unit, kind) || unit == 0) return;
  if (kind != 0 &&
      ShowMainMessage(LoadStr(StrFreeAnyway), mainmessage::IconWarning, mainmessage::ButtonsYesNo, NoButtonDefault) != mainmessage::AnswerYes)
    return;
  ConfController->FreeChannel(index);
  // Disabled at once against a second press; ShowChannelSpeaker enables it again when it next
  // shows a unit on this line.
  frees[index]->SetEnabled(false);
}

// ---------------------------------------------------------------- layout

void TMainForm::AudioChannelStatusAreaPanelResize(TObject*) {
  // Resizes while the description is read come before the lines exist.
  for (const TControl* c : std::initializer_list<const TControl*>{
           AudioChannelStatusAreaPanel, ChannelOneLabel, ChannelTwoLabel, ChannelThreeLabel,
           ChannelPlatformImage, AudioChannelOneUserShow, AudioChannelTwoUserShow,
           AudioChannelThreeUserShow, PlatformUserShow, FreeAudioChannel1Button, FreeAudioChannel2Button,
           FreeAudioChannel3Button, FreePlatformButton, ChannelOneSpeakerTimedOutImage,
           ChannelTwoSpeakerTimedOutImage, ChannelThreeSpeakerTimedOutImage, PlatformSpeakerTimedOutImage})
    if (!c) return;
  // The panel is a grid of two rows, each h high, and two columns, each q wide.
  const int h = AudioChannelStatusAreaPanel->Height() / 2;
  const int q = AudioChannelStatusAreaPanel->Width() / 2;
  // The 20 covers 4 pixels before the leading control, three gaps of 4 within the line and 4 left
  // over at its end.
  const int others = ChannelOneLabel->Width() + FreeAudioChannel1Button->Width() +
                     ChannelOneSpeakerTimedOutImage->Width() + 20;
  // 2. The edits take what is spare, up to 240 pixels; the margin is what
  // stays spare beside the new width, so the same size lays out the same.
  const int spare = q - AudioChannelOneUserShow->Width() - others;
  // The old width cancels out, leaving q - others within the limits. With q 400 and others 120,
  // 280 is cut to 240 and the margin is 20; with q 300 the edit gets 180 and the margin is 0.
  const int editWidth = std::clamp(AudioChannelOneUserShow->Width() + spare, 0, 240);
  const int margin = std::max(q - editWidth - others, 0) / 2;

  auto top = [h](bool lower, TControl* c) { return (lower ? h : 0) + (h - c->Height()) / 2; };
  // 1., 3. One line: its leading control (label or picture) at x, then the
  // edit, the free button and the time-out image, 4 pixels apart.
  auto line = [&](int x, bool lower, TControl* lead, TEdit* edit, TButton* free, TImage* image) {
    lead->SetBounds(x, top(lower, lead), lead->Width(), lead->Height());
    // The platform's edit is placed by the width of channel 2's label, not of the picture, so the
    // two edits in the right column line up.
    const int editLeft = x + (lead == ChannelPlatformImage ? ChannelTwoLabel : lead)->Width() + 4;
    edit->SetBounds(editLeft, top(lower, edit), editWidth, edit->Height());
    free->SetBounds(editLeft + editWidth + 4, top(lower, free), free->Width(), free->Height());
    // Uses the button's new position, so the button must be placed first.
    image->SetBounds(free->Left() + free->Width() + 4, top(lower, image), image->Width(), image->Height());
  };
  const int left = margin + 4, right = q + margin + 4;
  line(left, false, ChannelOneLabel, AudioChannelOneUserShow, FreeAudioChannel1Button,
       ChannelOneSpeakerTimedOutImage);
  line(left, true, ChannelThreeLabel, AudioChannelThreeUserShow, FreeAudioChannel3Button,
       ChannelThreeSpeakerTimedOutImage);
  line(right, false, ChannelTwoLabel, AudioChannelTwoUserShow, FreeAudioChannel2Button,
       ChannelTwoSpeakerTimedOutImage);
  line(right, true, ChannelPlatformImage, PlatformUserShow, FreePlatformButton, PlatformSpeakerTimedOutImage);
}

void TMainForm::ConferenceStatusBarResize(TObject*) {
  if (!ConferenceStatusBar || ConferenceStatusBar->Panels()->Count() < 5) return;
  const int w = ConferenceStatusBar->Width();
  const int percent[4] = {15, 15, 25, 25};
  // On a bar 1000 wide the panels get 150, 150, 250 and 250. The fifth panel's width is not
  // touched.
  for (int i = 0; i < 4; ++i) ConferenceStatusBar->Panels()->Items(i)->SetWidth(w * percent[i] / 100);
}
