// The card reader: one free-field parser for every card after the comment
// section, and its wrappers for program-control and geometry cards.
#pragma once

#include <string>
#include <string_view>

// Reads one line of the unit and parses it into its 2-character code,
// int_count integers and real_count reals (missing fields are 0). status is
// 0 after a good read and negative at the end of the file. A syntax error
// writes the card error to the listing and stops the run.
void parsit(int unit, int int_count, int real_count, std::string& code, int* ints,
            double* reals, int& status);

// Reads a program-control card: 4 integers and 6 reals; "EN" at end of file.
void readmn(int unit, std::string& code, int& i1, int& i2, int& i3, int& i4, double& f1,
            double& f2, double& f3, double& f4, double& f5, double& f6);

// Reads a geometry card: 2 integers and 7 reals; "GE" at end of file.
void readgm(int unit, std::string& code, int& i1, int& i2, double& f1, double& f2, double& f3,
            double& f4, double& f5, double& f6, double& f7);

// Copies n characters of text_in to text_out, upper-cased (every byte of code
// 96 or more loses 32), and sets length_out to n.
void upcase(std::string_view text_in, std::string& text_out, int& length_out, int n);
