#pragma once
// Tracking options of prompts by prompt kind.

// The tracking-option mask of a prompt kind (kinds 0 to 15 are preset). A
// kind not in the table reads 0 and is added with 0.
int KrGetPromptOptions(int kind);
bool KrHasPromptOptions(int kind);
