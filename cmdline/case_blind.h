// Names on a file system where case matters, found as DOS finds them: without regard to case.
#pragma once

// The two names are the same letter for letter, upper and lower case alike (through
// UpperChar).
bool SameNameCaseBlind(const char* a, const char* b);

// The folder part of a typed name ("docs/sub/", "/home/u/Notes/") with every folder that does
// not exist as typed replaced by the one beside it whose name differs only in case. A new
// string (free()), or null when some folder is found neither way. ambiguous is set when a
// folder had more than one such neighbour; the first the directory delivers is taken.
char* FindFolderCaseBlind(const char* dirpart, bool* ambiguous);
