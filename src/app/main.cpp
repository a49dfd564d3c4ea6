#include "app/app.h"

int main(int argc, char** argv) {
  return sb::RunMain(argc, argv);
}
