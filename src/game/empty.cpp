// Keeps the game library non-empty before any game component lands.
