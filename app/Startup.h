#pragma once
// The gallery's start-up up to its message loop, shared by the program and its tests.

// Initialises the application object, applies the start style and creates the main window
// into Form3. The backend must be installed first.
void StartGallery();
