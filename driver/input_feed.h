// Input that is still being copied while it is shown (pipe mode, a compressed file, a file of
// /proc): the first page as soon as there is text for it, more text as it comes, the busy cell
// turning while it does, and a notice in the status line when the copy stops short.
#pragma once

#include "view/view.h"

// Before the file memory is built: waits until the copy holds text or has stopped. Ends the
// program when it stopped without any (the reason on stderr), or when Esc is pressed first.
void AwaitFirstText();
// The first position of a new view: a file of one to three lines shows its last line on the
// margin row, any longer one starts with line 1 on the top row.
void PlaceFirstPage(TView* v);
// Once the viewer is on the screen: the spinner turns while the input comes.
void StartInputFeed();
// In the command loop: takes in what the copy has added since the last call, a bounded amount
// of work however much it is.
void FeedInput();
// When the loop has no key to serve: draws what FeedInput took in. False when there was
// nothing new to show; after a drawing the loop waits for the frame that shows it, so that the
// input is drawn once a frame however fast it comes.
bool ShowFedInput();
// For End of Text: while the copy is still coming, lets it go on without bound and takes in
// what it adds, showing the end read so far, with the busy cell turning, until it ends or a
// key is pressed. True when a key stopped it; the key is left to the command loop.
bool ReadOnToEnd();
// At shut-down, once the screen is given back: why the copy stopped short, if it did.
void ReportInputEnd();
