#pragma once
// A child logged in with every dot green, at the selection window: every
// exercise and extra can be opened from there.

namespace zpb {
class Form1;
class Form2;
}

namespace zpb::test {

// Jeppo of "Klasse 1" on the data folder of the TestEnv in use; hides `login`.
Form2& selectionWithEveryDotGreen(Form1& login);

} // namespace zpb::test
