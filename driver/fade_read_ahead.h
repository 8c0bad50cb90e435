// The viewer's work while it fades in: an End of Text pressed meanwhile is loaded for at once,
// so that it is served as the fade ends rather than after it.
#pragma once

// One step of the load towards the file's end that End of Text makes, taken when End of Text
// is the key that waits (it stays waiting for the command loop). False when there is nothing
// to do: no such key, a piped input, or the end already known.
bool ReadAheadForWaitingKey();
