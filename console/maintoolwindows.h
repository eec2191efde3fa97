#pragma once
// The engine's tool windows (central-unit audio, delegate-unit settings,
// status, battery) and the main window: their links to it, its commands'
// and the conference window's links to them.
void PlugToolWindows();
// The four windows made, in their places in the start order: the battery
// window after the agenda editor, the other three after the conference
// window.
void CreateBatteryWindow();
void CreateSettingsToolWindows();
void FreeToolWindows();

// The seating editor: the main window's menu, toolbar and snapshot links and
// the conference window's switch of its items point at it; made after the
// delegate editor.
void PlugSeatingEditor();
void CreateSeatingEditor();
void FreeSeatingEditor();
