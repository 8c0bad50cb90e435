// The file on the screen: opening it with its file memory and view, and closing it again.
#pragma once

// Opens state.file and builds the file memory and the view over it. fatal: a failure ends the
// program (the start); otherwise it gives false with errno set, and nothing is left open.
bool OpenViewedFile(bool fatal);
// Destroys the view and the file memory and closes the file (and a copy read from it).
void CloseViewedFile();
