#pragma once
// Hooks for the statement layer's own tests; nothing else calls them.

// Makes the next record array allocation of a list read fail, as if memory
// had run out, so the out-of-memory path can be exercised.
void DbFailNextRecordAllocation();
