// Keeps the library non-empty while the folder is being built; remove when real sources exist.
