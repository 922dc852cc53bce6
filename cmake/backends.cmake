# Third-party backends of the platform layer. Each backend folder adds its own packages here.
