; DEMOFOE: patrols, leaves
; mines and wire behind,
; looks down the road for
; the enemy and fires low.
         IFRAD SWEPT
         IFSHT SHOT
; a line of wire first
         LEFT 1
         MOV A,3
WIRE     BLOCK
         FORWD 1
         LOOP WIRE,A
         RIGHT 1
START    SEEK F,TANK
         JZ INLINE
         SEEK F,BRANCH
         JZ INLINE
         CALL PATROL
         RADAR
         JZ NEAR
         CALL PATROL
         JMP START
;
; the enemy X cells ahead
INLINE   CMP X,1
         JZ CLOSE
         ATOM D
         CMP D,0
         JZ INLOW
         CMP X,3
         JC INLOW
         FIRE X
         JMP START
INLOW    FILO X
         JMP START
CLOSE    MINE
         LEFT 1
         TOUCH F,USED
         JZ START
         FORWD 2
         JMP START
;
; radar: X right, Y ahead
NEAR     CMP Y,0
         JZ NEARSIDE
         CMP X,0
         JZ START
         MINE
         CALL PATROL
         JMP START
NEARSIDE CMP X,0
         JC NEARLEFT
         RIGHT 1
         JMP START
NEARLEFT LEFT 1
         JMP START
;
; C steps ahead, a mine
; on every third, wire
; where the road ends
PATROL   TOUCH F,USED
         JZ PTURN
         INC C
         CMP C,3
         JNZ PSTEP
         MOV C,0
         MINE
PSTEP    FORWD 1
         RET
PTURN    BLOCK
         INC E
         CMP E,2
         JC PRIGHT
         MOV E,0
         LEFT 1
         RET
PRIGHT   RIGHT 1
         RET
;
; swept by its radar: turn
; toward it and look again
SWEPT    CMP Y,0
         JC SWBACK
         CMP X,0
         JZ SWDONE
         JC SWLEFT
         RIGHT 1
         IRET
SWLEFT   LEFT 1
         IRET
SWBACK   RIGHT 2
SWDONE   IRET
;
; shot at: off the line
SHOT     TOUCH L,USED
         JZ SHOTR
         LEFT 1
         FORWD 1
         IRET
SHOTR    RIGHT 1
         TOUCH F,USED
         JZ SHOTEND
         FORWD 1
SHOTEND  IRET
