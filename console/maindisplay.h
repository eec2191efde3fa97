#pragma once
// The primary display's place in the program: made at its place in the start
// order, reached by the main window's commands and the conference window,
// freed at the end.
struct vote_tally;
struct TVoteDisplayTally;

void CreatePrimaryDisplay();
void PlugPrimaryDisplay();
// The vote window's display calls reach the primary display and its seat plan.
void PlugPrimaryVoteDisplay();
void FreePrimaryDisplay();

// The display's half of the main window's tally call: the weights, the
// meters, the summary and the absent count (the vote table's redrawing is
// switched off first and on again last).
void ShowTallyOnDisplay(const vote_tally& tally);
// The display's half of the vote time call: the time left as text.
void ShowVoteTimeOnDisplay(int secondsLeft);
// The tally as the display shows it: weights as text (whole or three
// decimals), the absent count, the percentages of the total weight.
TVoteDisplayTally DisplayTallyOf(const vote_tally& tally, bool wholeWeights, int absent);
