// DOS wildcard patterns for file names.
#pragma once

// DOS wildcard matching of one file name, without regard to case (through UpperChar). '*'
// stands for any characters and '?' for one character, or for none at the end of the name or
// of the extension. Name and extension are matched apart, split at the last dot: "*.*" takes
// every name, those without a dot too, and "*." only those without one.
bool WildcardMatch(const char* pattern, const char* name);
