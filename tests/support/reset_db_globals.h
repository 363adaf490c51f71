#pragma once
// Puts the process-wide database state back as a fresh program has it: the
// connection closed (if one is open), nothing modified, no target, no device.
// Fixtures call it on both sides of a test so no test sees another's state.

void ResetDbGlobals();

// Makes a target (a g_nTarget value) active as the settings command and an
// accepted file open would: target, expected revision and channel variant.
void SelectTestTarget(int nTarget);
