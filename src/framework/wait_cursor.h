#pragma once
// WaitCursor: shows the wait (hourglass) cursor for as long as it lives, or
// until Restore(). Nested wait cursors stack.
//
//   framework::WaitCursor wait;
//   ... long work ...
//   wait.Restore();   // optional: back to the arrow before the scope ends

namespace framework {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Restore();

    // True while any wait cursor is shown (for tests).
    static bool IsShown();

private:
    bool m_bShown = true;
};

}  // namespace framework
