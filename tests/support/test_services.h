#pragma once
// What every test starts from: the providers of the bottom layer bound as the desktop
// host binds them, and one reset after each test that drops every instance and fake.
namespace tavirol::test {

// Binds the providers that the composition root binds for the desktop, for the layers
// every test program links. Called once by the test main.
void bindTestServices();

}  // namespace tavirol::test
