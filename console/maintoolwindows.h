#pragma once
// The engine's tool windows (central-unit audio, delegate-unit settings,
// status, battery) and the camera settings window, and the main window:
// their links to it, its commands' and the conference window's links to them.
void PlugToolWindows();
// The four windows made, in their places in the start order: the battery
// window after the agenda editor, the other three after the conference
// window.
void CreateBatteryWindow();
void CreateSettingsToolWindows();
void FreeToolWindows();
// The camera settings window, made at its place after the data modules: its
// message box, menu item and the main window's command reach it.
void CreateCameraSettingsWindow();
void FreeCameraSettingsWindow();

// The seating editor: the main window's menu, toolbar and snapshot links and
// the conference window's switch of its items point at it; made after the
// delegate editor.
void PlugSeatingEditor();
void CreateSeatingEditor();
void FreeSeatingEditor();
