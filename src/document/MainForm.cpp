/*
 * Defines the shared main-window pointer, null until it is assigned.
 */
#include "MainForm.h"

MainForm* gMainForm = nullptr;
