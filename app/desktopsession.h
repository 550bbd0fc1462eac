#pragma once

// What differs between the desktops the window runs on: Wayland tells a client neither where
// its window is nor lets it raise itself without a token from the desktop.

#include <QByteArray>

class TfrmTarnevik;

// False under Wayland, where a window's position reads as 0, 0 whatever the compositor did.
bool WindowPositionsKnown();

// Brings the window forward at a second start's request. Under Wayland the compositor only
// lets a window be raised with the activation token the desktop gave that second start.
void BringForward(TfrmTarnevik *window, const QByteArray &token);
