// The viewer's work while it fades in: an End of Text or Last Screenful pressed meanwhile is
// loaded for at once, so that it is served as the fade ends rather than after it.
#pragma once

// One step of the load towards the file's end that those keys make, taken when one of them is
// the key that waits (it stays waiting for the command loop). False when there is nothing to
// do: no such key, a piped input, or the end already known.
bool ReadAheadForWaitingKey();
