#pragma once

class QWidget;

// The floating panels of the live view centre themselves on the primary
// screen's available area at every resize, never beyond its top-left corner.
void centreOnPrimaryScreen(QWidget *panel);
