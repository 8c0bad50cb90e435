// The signals the viewer gives: a beep and a flash of the border.
#pragma once

void Beep(int sound);
void Flash(int sound);
