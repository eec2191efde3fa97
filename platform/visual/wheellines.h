#pragma once
// How many lines one notch of the mouse wheel scrolls, as the desktop sets
// it (the system's SPI_GETWHEELSCROLLLINES).
int WheelScrollLines();
