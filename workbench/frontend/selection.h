// The user-facing steps around the run: choosing the objective function in
// the option dialog, confirming the run parameters, and opening the progress
// window that the optimizer runs write their status lines into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/arrays.h"
#include "numbers/numbers.h"
#include "platform/dialogs.h"

// Number 1..36 of the chosen function (0 until the dialog sets it).
extern int16_t FunctionNumber;

// Title of the selection dialog.
extern const char* const SelectionTitle;

// The 50 option buttons of the selection dialog in id order (121..170), with
// their keys ("Reserved" buttons have none); "Parrott F4" is checked.
std::vector<DialogOption> SelectionOptions();

// Key of function number n (1..36).
std::string FunctionKey(int16_t n);

// Shows the selection dialog and returns the key of the chosen function;
// anything but a function gives the box "Error in function number..." and
// "ParrottF4".
void SelectTestFunction(std::string& FunctionName);

// The older paged selection through input boxes (the program uses the
// dialog): answers 1 to 7 pick a function of the page, 8 opens the next page.
void SelectFunctionTextMenu(std::string& FunctionName);

// The summary asked in the "CONFIRM RUN" box, lines separated by CR.
std::string RunSummaryQuestion(const std::string& FunctionName, int16_t Nd, int32_t Nt, Real G,
                               Real DelT, Real Alpha, Real Beta, Real Frep,
                               const std::string& InitProbes, const std::string& InitAccel,
                               const std::string& FrepMode, const std::string& EarlyTerm,
                               const std::string& AdaptiveDS);

// Asks whether the decision space may shrink, whether a run may stop early,
// and whether to run with the parameters shown; each answer "YES" or "NO".
void ConfirmRun(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R, Array3<Real>& A,
                Array2<Real>& M, std::string& InitProbes, std::string& InitAccel,
                std::string& FrepMode, std::string& RunConfirmed, std::string& AdaptiveDS,
                std::string& EarlyTerm);

// Opens the progress window ("Run Progress, " + key) at 8 % of the screen
// with a client area of 25 % by 17 % of it, and writes its first line.
void OpenProgressWindow(std::string& FunctionName, int32_t& WindowHandle);
