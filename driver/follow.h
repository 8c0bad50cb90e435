// Follow: the end of the file, then the lines added to it as they come, until a key.
#pragma once

// Shows the last screenful and keeps it the last as the file grows, the busy cell turning. A
// file cut short or replaced is read again from its start, with a notice in the status line.
// The key that ends it is left waiting for the loop.
void Follow();
