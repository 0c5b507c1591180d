#pragma once
// The start-up steps this program carries out itself, installed into InstalledStartupSteps()
// before wWinMain runs: the start-up dialog and what the entry calls before it.

void InstallProgramStartupSteps();
