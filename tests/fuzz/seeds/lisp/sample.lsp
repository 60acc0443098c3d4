;;; A start-up file as people write them.
;| Block comment
   over lines |;
(defun c:twice (/ n) (setq n 0) (repeat 2 (setq n (1+ n))) (princ "\ntwice\n") (princ))
(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))
(setq pairs '((1 . "one") (2 . "two") (3.5 . sym:bol)) pi2 (* pi 2.0))
(mapcar '(lambda (p) (strcat (itoa (car p)) "\t")) pairs)
