#pragma once
// A child logged in with every dot green, at the selection window: every
// exercise and extra can be opened from there.

#include "support/fakeplayback.h"
#include "support/testenv.h"

namespace zpb {
class Form1;
class Form2;
}

namespace zpb::test {

// Jeppo of "Klasse 1" on the data folder of the TestEnv in use; hides `login`.
Form2& selectionWithEveryDotGreen(Form1& login);

// Jeppo logged in that way on the generated content, sounds silent; his
// group also has a classmate of a long name.
struct ContentSession {
    TestEnv env;
    FakeAudio audio;
    ContentSession();
    ~ContentSession();
};

} // namespace zpb::test
