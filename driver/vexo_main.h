// The viewer as a program of the virtual PC: its entry, which the displays' process runs.
#pragma once

// The program: start-up, viewing, shut-down. Returns the exit code.
int VexoMain(int argc, char** argv);
