#pragma once

// Binds the client table of the program's frame to the library.
void bindProgramServices();
