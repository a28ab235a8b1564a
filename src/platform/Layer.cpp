// Intentionally empty: keeps the layer buildable while it has no sources.
