#pragma once
// The help window (F1): one topic of the help source at a time, coloured,
// with its references (Tab and Shift-Tab select, Enter or a double click
// follows; a definition opens in a pop-up). Its menu row offers "Notiz"
// (the user's note to the topic, kept in the index), "Inhalt" (the topic
// with the smallest number), "Suche" (by keyword) and "Zurück" (the topics
// seen before). The index is rebuilt when it is missing or older than the
// source.
#include <cstdint>
#include <string>

#include "programs/configurator/help_index.h"

// The index of the source, rebuilt first when it is missing or older than
// the source; false with a message when neither works.
bool OpenHelpIndex(const std::string& sourceFile, const std::string& indexFile, THelpIndex& index,
                   std::string& error);

// Runs the help window modally on the application's desktop, on the topic
// helpCtx; nothing when a help window is open already.
void ShowHelp(const std::string& title, const std::string& sourceFile, const std::string& indexFile,
              uint16_t helpCtx);
