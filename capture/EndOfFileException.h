#pragma once

// Thrown by a log-file source when a file that is not followed has ended.
class EndOfFileException {};
